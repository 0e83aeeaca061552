# The recipes of README.md pasted into clean shells in a scratch home: they
# build and install the library, build hosts with find_package, pkg-config
# and FetchContent, and build the API reference.
add_test(NAME HeavyReadmeRecipes
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/readme/run_recipes.sh ${PROJECT_SOURCE_DIR}
        ${CMAKE_CURRENT_BINARY_DIR}/readme-recipes)
set_tests_properties(HeavyReadmeRecipes PROPERTIES TIMEOUT 900 LABELS heavy)
