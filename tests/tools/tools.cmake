# Tests of the asset generator and of the committed assets. Included by tests/CMakeLists.txt when the generator
# is built (ORVEX_TOOLS); label tools. The program and its working folder stay in build/tools/, beside the generator.
set(orvex_tools_dir ${CMAKE_BINARY_DIR}/tools)

# The PNG reader of the tests inflates through zlib, as the generator's writer deflates.
find_package(ZLIB REQUIRED)
add_executable(assetgen_tests
  tools/AssetFiles.cpp
  tools/AssetgenProgramTest.cpp
  tools/BuildingBlocksTest.cpp
  tools/GeneratorTest.cpp
  tools/IconPngTest.cpp
  tools/PictureAssetsTest.cpp
  tools/SoundAssetsTest.cpp
)
target_link_libraries(assetgen_tests PRIVATE assetgen_core ZLIB::ZLIB GTest::gtest_main)
target_compile_definitions(assetgen_tests PRIVATE
  ORVEX_ASSET_DIR="${CMAKE_SOURCE_DIR}/assets"
  ORVEX_ICON_INC="${CMAKE_SOURCE_DIR}/ui/RudoIcon.inc"
  ORVEX_ICON_PNG_DIR="${CMAKE_SOURCE_DIR}/packaging/icons"
  ASSETGEN_EXE="$<TARGET_FILE:assetgen>"
)
add_dependencies(assetgen_tests assetgen)
set_target_properties(assetgen_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${orvex_tools_dir})
gtest_discover_tests(assetgen_tests
  WORKING_DIRECTORY ${orvex_tools_dir}
  PROPERTIES LABELS tools
  DISCOVERY_TIMEOUT 30)
