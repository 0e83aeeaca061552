# test_version compares the header's version macros with the project version.
target_compile_definitions(test_version PRIVATE
    KQ_PROJECT_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    KQ_PROJECT_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    KQ_PROJECT_VERSION_PATCH=${PROJECT_VERSION_PATCH})
