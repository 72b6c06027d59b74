/*
 * Reads a VST3 bundle's factory without the framework's hosting. It dlopens the module binary in
 * the bundle's x86_64-linux folder, notes which of the three entry points it exports, and calls
 * ModuleEntry when one is present. It then asks GetPluginFactory for the factory's own fields and
 * each class's PClassInfo2, and calls ModuleExit before ModuleHandle's destructor closes the
 * library. VstFactoryInfo::describe turns the result into text lines for the info command.
 */
#include "VstFactoryInfo.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <dlfcn.h>

namespace
{
    // The SDK's fixed-size character arrays need not end in a terminator, so strnlen stops at the
    // array's size: a full 64-byte field gives 64 characters.
    juce::String fromAscii (const char* text, size_t capacity)
    {
        return juce::String::fromUTF8 (text, (int) strnlen (text, capacity));
    }

    VstClassInfo fromClassInfo2 (const Steinberg::PClassInfo2& info)
    {
        VstClassInfo result;
        result.category = fromAscii (info.category, sizeof (info.category));
        result.name = fromAscii (info.name, sizeof (info.name));
        result.subCategories = fromAscii (info.subCategories, sizeof (info.subCategories));
        result.vendor = fromAscii (info.vendor, sizeof (info.vendor));
        result.version = fromAscii (info.version, sizeof (info.version));
        result.sdkVersion = fromAscii (info.sdkVersion, sizeof (info.sdkVersion));
        result.classFlags = info.classFlags;
        result.cardinality = info.cardinality;
        std::memcpy (result.cid.data(), info.cid, 16);
        return result;
    }

    struct ModuleHandle
    {
        // RTLD_NOW resolves every symbol at load, so a module with unresolved symbols already
        // fails here; RTLD_LOCAL keeps its symbols out of the global namespace.
        explicit ModuleHandle (const juce::File& binary)
            : handle (dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL)) {}

        ~ModuleHandle()
        {
            if (handle != nullptr)
                dlclose (handle);
        }

        void* symbol (const char* name) const { return handle != nullptr ? dlsym (handle, name) : nullptr; }

        // Null when dlopen failed, in which case symbol returns null for every name.
        void* handle;
    };
}

juce::String VstClassInfo::cidChars (int offset) const
{
    juce::String text;

    // Up to four bytes from the offset, cut off at the 16th, each shown as one character; describe
    // passes offsets 8 and 12, which covers the id's last eight bytes.
    for (int i = offset; i < offset + 4 && i < 16; ++i)
        text << juce::String::charToString ((juce::juce_wchar) cid[(size_t) i]);

    return text;
}

const VstClassInfo* VstFactoryInfo::findCategory (const juce::String& category) const
{
    for (const auto& c : classes)
        if (c.category == category)
            return &c;

    return nullptr;
}

juce::String VstFactoryInfo::describe() const
{
    juce::String text;
    text << "factory vendor=\"" << vendor << "\" url=\"" << url << "\" email=\"" << email
         << "\" flags=" << flags << "\n";
    text << "entry points: " << exportedEntryPoints.joinIntoString (", ") << "\n";

    for (const auto& c : classes)
    {
        text << "class \"" << c.category << "\" name=\"" << c.name << "\" subCategories=\"" << c.subCategories
             << "\" flags=" << (int) c.classFlags << " vendor=\"" << c.vendor << "\" version=\"" << c.version
             << "\" sdk=\"" << c.sdkVersion << "\" cardinality=" << c.cardinality << " cid=";

        // Two hex digits per byte, so the 16-byte id prints as 32 digits.
        for (auto b : c.cid)
            text << juce::String::toHexString ((int) b).paddedLeft ('0', 2);

        text << " (" << c.cidChars (8) << c.cidChars (12) << ")\n";
    }

    return text;
}

juce::File findBundleBinary (const juce::File& bundle)
{
    // For example, Foo.vst3 maps to Foo.vst3/Contents/x86_64-linux/Foo.so.
    return bundle.getChildFile ("Contents/x86_64-linux")
                 .getChildFile (bundle.getFileNameWithoutExtension() + ".so");
}

std::optional<VstFactoryInfo> readFactoryInfo (const juce::File& bundle, juce::String& error)
{
    const auto binary = findBundleBinary (bundle);

    if (! binary.existsAsFile())
    {
        error = "no module binary at " + binary.getFullPathName();
        return {};
    }

    ModuleHandle module (binary);

    if (module.handle == nullptr)
    {
        // dlerror gives the reason for the dlopen that just failed.
        error = "dlopen failed: " + juce::String::fromUTF8 (dlerror());
        return {};
    }

    VstFactoryInfo result;

    for (auto* name : { "GetPluginFactory", "ModuleEntry", "ModuleExit" })
        if (module.symbol (name) != nullptr)
            result.exportedEntryPoints.add (name);

    using EntryFn = bool (*) (void*);
    using FactoryFn = Steinberg::IPluginFactory* (*)();

    auto entry = reinterpret_cast<EntryFn> (module.symbol ("ModuleEntry"));
    auto exit = reinterpret_cast<EntryFn> (module.symbol ("ModuleExit"));
    auto getFactory = reinterpret_cast<FactoryFn> (module.symbol ("GetPluginFactory"));

    // GetPluginFactory is required, but ModuleEntry is optional; when it is exported, it must
    // return true.
    if (getFactory == nullptr || (entry != nullptr && ! entry (module.handle)))
    {
        error = "the module has no factory or refused ModuleEntry";
        return {};
    }

    if (auto* factory = getFactory())
    {
        Steinberg::PFactoryInfo factoryInfo;

        // When this call fails, the vendor, url, email and flags keep their defaults.
        if (factory->getFactoryInfo (&factoryInfo) == Steinberg::kResultOk)
        {
            result.vendor = fromAscii (factoryInfo.vendor, sizeof (factoryInfo.vendor));
            result.url = fromAscii (factoryInfo.url, sizeof (factoryInfo.url));
            result.email = fromAscii (factoryInfo.email, sizeof (factoryInfo.email));
            result.flags = factoryInfo.flags;
        }

        Steinberg::IPluginFactory2* factory2 = nullptr;

        // Classes are listed only through IPluginFactory2; without it, the error is set but the
        // factory's own fields are still returned.
        if (factory->queryInterface (Steinberg::IPluginFactory2_iid, (void**) &factory2) == Steinberg::kResultOk
            && factory2 != nullptr)
        {
            for (Steinberg::int32 i = 0; i < factory2->countClasses(); ++i)
            {
                Steinberg::PClassInfo2 info;

                if (factory2->getClassInfo2 (i, &info) == Steinberg::kResultOk)
                    result.classes.push_back (fromClassInfo2 (info));
            }

            // Each interface is released once: factory2 here for its queryInterface, and factory
            // below for GetPluginFactory.
            factory2->release();
        }
        else
        {
            error = "the factory offers no IPluginFactory2";
        }

        factory->release();
    }

    // Runs after the factory has been released and before the library is closed when module goes
    // out of scope.
    if (exit != nullptr)
        exit (nullptr);

    // A result can come back with the error set; the info command reports the error only when no
    // result comes back at all.
    if (result.classes.empty() && error.isEmpty())
        error = "the factory lists no classes";

    return result;
}
