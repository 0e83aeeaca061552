# Runs the example host on its bundled sample, on a missing input, on a
# damaged copy of the sample, with an output path that names its input, that
# can't be saved to or that fails only when written, with an option it does
# not know, and on the bundled sample whose values are no numbers; and its
# --find.
if(TARGET inventory_report)
    foreach(check sample missing damaged own-input bad-output save-fails bad-option bad-values find)
        add_test(NAME ExampleInventoryReport.${check}
            COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/example/run.sh ${check} $<TARGET_FILE:inventory_report>
                ${CMAKE_CURRENT_BINARY_DIR}/example-${check} ${PROJECT_SOURCE_DIR}/examples/data/inventory.xml)
    endforeach()
endif()
