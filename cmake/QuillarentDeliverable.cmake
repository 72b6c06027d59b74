# One plug-in deliverable: the two builds differ only in these arguments.
#   quillarent_add_deliverable(<target> NAME <name> CODE <code> <MIDI_EFFECT|SYNTH>)
function(quillarent_add_deliverable target)
    cmake_parse_arguments(ARG "MIDI_EFFECT;SYNTH" "NAME;CODE" "" ${ARGN})

    if(ARG_MIDI_EFFECT)
        set(kind_args IS_SYNTH FALSE IS_MIDI_EFFECT TRUE VST3_CATEGORIES Fx)
    else()
        set(kind_args IS_SYNTH TRUE IS_MIDI_EFFECT FALSE VST3_CATEGORIES Instrument Synth)
    endif()

    juce_add_plugin(${target}
        PRODUCT_NAME "${ARG_NAME}"
        PLUGIN_NAME "${ARG_NAME}"
        VERSION ${PROJECT_VERSION}
        COMPANY_NAME "Quillarent"
        PLUGIN_MANUFACTURER_CODE Qvtx
        PLUGIN_CODE ${ARG_CODE}
        FORMATS VST3
        NEEDS_MIDI_INPUT TRUE
        NEEDS_MIDI_OUTPUT TRUE
        NEEDS_WEB_BROWSER TRUE
        NEEDS_WEBVIEW2 TRUE
        EDITOR_WANTS_KEYBOARD_FOCUS TRUE
        COPY_PLUGIN_AFTER_BUILD FALSE
        ${kind_args})

    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/processor/CreatePlugin.cpp)
    target_link_libraries(${target} PRIVATE
        quillarent_core
        juce::juce_audio_utils
        juce::juce_gui_extra)
endfunction()
