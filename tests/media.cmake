# Checks on the committed media/ files, including that tools/make_media still
# reproduces them byte for byte; only possible where the generator builds.
if(TARGET make_media)
    include(GoogleTest)
    get_filename_component(DROMELKA_MEDIA_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
    add_executable(media_files_test "${CMAKE_CURRENT_LIST_DIR}/media_files_test.cpp")
    target_compile_features(media_files_test PRIVATE cxx_std_20)
    target_compile_definitions(media_files_test PRIVATE
        DROMELKA_SOURCE_DIR="${DROMELKA_MEDIA_ROOT}"
        MAKE_MEDIA_PATH="$<TARGET_FILE:make_media>")
    target_link_libraries(media_files_test PRIVATE PkgConfig::ALLEGRO GTest::gtest_main)
    add_dependencies(media_files_test make_media)
    gtest_discover_tests(media_files_test DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
endif()
