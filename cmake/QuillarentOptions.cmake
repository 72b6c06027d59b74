# Compile settings shared by every target of the system's own code.
add_library(quillarent_options INTERFACE)
target_compile_features(quillarent_options INTERFACE cxx_std_20)
target_compile_definitions(quillarent_options INTERFACE
    JUCE_WEB_BROWSER=1
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0)

if(WIN32)
    # The page's web view: WebView2, with its loader linked into the plug-in.
    target_compile_definitions(quillarent_options INTERFACE
        JUCE_USE_WIN_WEBVIEW2=1
        JUCE_USE_WIN_WEBVIEW2_WITH_STATIC_LINKING=1)
endif()

target_link_libraries(quillarent_options INTERFACE
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags)

# The system's own code, compiled into each consumer (both plug-ins and the
# tests). JUCE modules may only be linked PRIVATE by a target that compiles
# them, so this stays an INTERFACE library, and each consumer brings its own
# compiled JUCE: the plug-ins their modules, the tests quillarent_juce_hosting.
add_library(quillarent_core INTERFACE)
target_include_directories(quillarent_core INTERFACE ${PROJECT_SOURCE_DIR})
target_link_libraries(quillarent_core INTERFACE quillarent_options)

# JUCE compiled once, with VST3 hosting, for the in-process tests and the test
# host. The modules are PRIVATE so that consumers link the compiled library
# rather than compiling the module sources again; their include paths and
# definitions are re-exported below. Left out of the default build, so it is
# compiled only for the tests and the test host that link it.
add_library(quillarent_juce_hosting STATIC EXCLUDE_FROM_ALL)
target_link_libraries(quillarent_juce_hosting
    PRIVATE
        juce::juce_audio_utils
        juce::juce_gui_extra
    PUBLIC
        quillarent_options)
target_compile_definitions(quillarent_juce_hosting PUBLIC
    JUCE_PLUGINHOST_VST3=1
    JUCE_STANDALONE_APPLICATION=1
    JUCE_MODAL_LOOPS_PERMITTED=1)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    target_link_libraries(quillarent_juce_hosting PRIVATE
        juce::pkgconfig_JUCE_BROWSER_LINUX_DEPS
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()
set_target_properties(quillarent_juce_hosting PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    VISIBILITY_INLINES_HIDDEN ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
target_include_directories(quillarent_juce_hosting INTERFACE
    $<TARGET_PROPERTY:quillarent_juce_hosting,INCLUDE_DIRECTORIES>)
target_compile_definitions(quillarent_juce_hosting INTERFACE
    $<TARGET_PROPERTY:quillarent_juce_hosting,COMPILE_DEFINITIONS>)
