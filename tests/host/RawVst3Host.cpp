/*
 * Hosts a VST3 bundle directly through the plug-in interfaces and supplies the host objects the
 * plug-in calls back. Instance loads the module, creates the component and then its controller,
 * connects them and gives the controller a ComponentHandler; its destructor takes this apart
 * before unloading. The handler counts edits and records restarts with their thread, and HostLock
 * lets it tell a call made from inside the host's own call from one on another thread.
 * MemoryStream carries state as bytes. Construction stops at the first failure and leaves a
 * message, so that has to be checked before activate() or parameterValues().
 */
#include "RawVst3Host.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>

using namespace Steinberg;

namespace raw_vst3
{
namespace
{
// Answers for one interface and its FUnknown base. For any other the pointer is nulled, so a
// caller never keeps a stale one.
template <typename Interface>
tresult answer(Interface* self, const TUID iid, void** object)
{
    if (FUnknownPrivate::iidEqual(iid, Interface::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
    {
        *object = self;
        return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
}
} // namespace

tresult PLUGIN_API HostApplication::getName(Vst::String128 result)
{
    // A String128 holds 128 units, and one is kept for the terminating zero.
    const auto length = std::min<size_t>(name.size(), 127);
    // Each byte becomes one UTF-16 unit, which suits ASCII names. Without the unsigned step a byte
    // over 127 could be sign-extended.
    for (size_t i = 0; i < length; ++i)
        result[i] = static_cast<Vst::TChar>(static_cast<unsigned char>(name[i]));
    result[length] = 0;
    return kResultOk;
}

tresult PLUGIN_API HostApplication::createInstance(TUID, TUID, void** object)
{
    *object = nullptr;
    // This host makes no message or attribute objects for the plug-in.
    return kNotImplemented;
}

tresult PLUGIN_API HostApplication::queryInterface(const TUID iid, void** object)
{
    return answer<Vst::IHostApplication>(this, iid, object);
}

tresult PLUGIN_API ComponentHandler::beginEdit(Vst::ParamID)
{
    // Begin, perform and end each add one, so a single gesture with one value counts three.
    ++editCalls;
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::performEdit(Vst::ParamID, Vst::ParamValue)
{
    ++editCalls;
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::endEdit(Vst::ParamID)
{
    ++editCalls;
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::restartComponent(int32 flags)
{
    const auto thread = std::this_thread::get_id();
    // While nobody holds the lock, `holder` is the empty thread ID, which no running thread has.
    const bool reentrant = holder.load() == thread;
    if (reentrant)
        ++reentered; // a host with a plain mutex would wait here for ever
    else
        const std::lock_guard<std::mutex> wait(hostLock); // another thread waits for the host's call to end
    // Recording has its own mutex because a reentrant call arrives with hostLock already held by
    // this thread. A call from another thread is recorded only once it has got past hostLock, so
    // it can't show up while the host's call is running.
    const std::lock_guard<std::mutex> lock(recordLock);
    recorded.push_back({flags, thread, reentrant});
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::queryInterface(const TUID iid, void** object)
{
    return answer<Vst::IComponentHandler>(this, iid, object);
}

std::vector<ComponentHandler::Restart> ComponentHandler::restarts() const
{
    const std::lock_guard<std::mutex> lock(recordLock);
    return recorded;
}

void ComponentHandler::forget()
{
    const std::lock_guard<std::mutex> lock(recordLock);
    recorded.clear();
    editCalls = 0;
    reentered = 0;
}

ComponentHandler::HostLock::HostLock(ComponentHandler& handler) : owner(handler)
{
    owner.hostLock.lock();
    // Set only once the lock is held, so that it names the thread that really has it.
    owner.holder = std::this_thread::get_id();
}

ComponentHandler::HostLock::~HostLock()
{
    // Cleared before unlocking; afterwards it could wipe out the ID of the next thread to take the
    // lock.
    owner.holder = std::thread::id{};
    owner.hostLock.unlock();
}

tresult PLUGIN_API MemoryStream::read(void* buffer, int32 count, int32* done)
{
    // seek() can leave the position past the end, where this would be negative without the limit.
    // With 10 bytes, position 8 and a count of 4, two bytes are read and `done` is 2. A short read
    // still returns kResultOk, so the caller has to look at `done`.
    const auto available = std::max<int64>(0, static_cast<int64>(bytes.size()) - position);
    const auto n = std::clamp<int64>(count, 0, available);
    if (n > 0)
        std::memcpy(buffer, bytes.data() + position, static_cast<size_t>(n));
    position += n;
    if (done != nullptr)
        *done = static_cast<int32>(n);
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::write(void* buffer, int32 count, int32* done)
{
    if (count < 0)
        return kInvalidArgument;
    const auto end = static_cast<size_t>(position) + static_cast<size_t>(count);
    // Writing inside the stream overwrites in place, and only a write past the end grows it. A gap
    // left by seeking beyond the end is filled with zeros.
    if (end > bytes.size())
        bytes.resize(end);
    std::memcpy(bytes.data() + position, buffer, static_cast<size_t>(count));
    position += count;
    if (done != nullptr)
        *done = count;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::seek(int64 to, int32 mode, int64* result)
{
    // Any mode other than set or current counts from the end: -4 on 10 bytes gives position 6.
    const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : static_cast<int64>(bytes.size());
    // A target before the start is refused and the position stays as it was; one past the end is
    // allowed.
    if (base + to < 0)
        return kInvalidArgument;
    position = base + to;
    if (result != nullptr)
        *result = position;
    return kResultTrue;
}

tresult PLUGIN_API MemoryStream::tell(int64* result)
{
    if (result == nullptr)
        return kInvalidArgument;
    *result = position;
    return kResultTrue;
}

tresult PLUGIN_API MemoryStream::getStreamSize(int64& size)
{
    size = static_cast<int64>(bytes.size());
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::setStreamSize(int64 size)
{
    // The position doesn't move, so after shrinking it may lie past the end, where read() gives no
    // bytes.
    bytes.resize(static_cast<size_t>(size));
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::queryInterface(const TUID iid, void** object)
{
    // The cast matters: each interface is a separate base, so the pointer to this one can differ
    // from the IBStream pointer that answer() gives.
    if (FUnknownPrivate::iidEqual(iid, ISizeableStream::iid))
    {
        *object = static_cast<ISizeableStream*>(this);
        return kResultOk;
    }
    return answer<IBStream>(this, iid, object);
}

Instance::Instance(const std::string& bundlePath, HostApplication& host, ComponentHandler& handler)
{
    const std::filesystem::path bundle(bundlePath);
    // For a bundle X.vst3 this is X.vst3/Contents/x86_64-linux/X.so.
    const auto module = bundle / "Contents" / "x86_64-linux" / (bundle.stem().string() + ".so");
    // Resolving every symbol now makes a missing one fail here, with a message, and not in the
    // middle of a test.
    library = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        failure = std::string("cannot load ") + module.string() + ": " + dlerror();
        return;
    }
    using ModuleEntry = bool (*)(void*);
    using GetFactory = IPluginFactory* (*)();
    auto enter = reinterpret_cast<ModuleEntry>(dlsym(library, "ModuleEntry"));
    auto getFactory = reinterpret_cast<GetFactory>(dlsym(library, "GetPluginFactory"));
    // Remembered so that the destructor calls ModuleExit only after an entry that succeeded.
    entered = enter != nullptr && enter(library);
    if (!entered || getFactory == nullptr)
    {
        failure = "the module has no usable ModuleEntry and GetPluginFactory";
        return;
    }
    factory = Ptr<IPluginFactory>(getFactory());
    // Set before anything is created, so the plug-in can already ask for the host's name while it
    // is being built. Factories without this interface go without.
    if (auto factory3 = factory.as<IPluginFactory3>())
        factory3->setHostContext(&host);

    // Takes the first audio effect class that can be created, passing over classes of other
    // categories such as controllers.
    for (int32 i = 0; i < factory->countClasses() && !componentPtr; ++i)
    {
        PClassInfo info{};
        if (factory->getClassInfo(i, &info) != kResultOk || std::strcmp(info.category, kVstAudioEffectClass) != 0)
            continue;
        void* object = nullptr;
        if (factory->createInstance(info.cid, Vst::IComponent::iid, &object) == kResultOk)
            componentPtr = Ptr<Vst::IComponent>(static_cast<Vst::IComponent*>(object));
    }
    if (!componentPtr || componentPtr->initialize(&host) != kResultOk)
    {
        failure = "no audio effect could be created and initialised";
        return;
    }
    TUID controllerClass{};
    void* object = nullptr;
    // The controller has to be a class of its own; an effect that names none fails here.
    if (componentPtr->getControllerClassId(controllerClass) != kResultOk
        || factory->createInstance(controllerClass, Vst::IEditController::iid, &object) != kResultOk)
    {
        failure = "the effect's controller could not be created";
        return;
    }
    controllerPtr = Ptr<Vst::IEditController>(static_cast<Vst::IEditController*>(object));
    if (controllerPtr->initialize(&host) != kResultOk)
    {
        failure = "the controller could not be initialised";
        return;
    }
    auto componentPoint = componentPtr.as<Vst::IConnectionPoint>();
    auto controllerPoint = controllerPtr.as<Vst::IConnectionPoint>();
    // Connecting is optional in VST3, so a pair without connection points is still usable.
    if (componentPoint && controllerPoint)
    {
        componentPoint->connect(controllerPoint.get());
        controllerPoint->connect(componentPoint.get());
    }
    controllerPtr->setComponentHandler(&handler);
}

bool Instance::activate()
{
    auto processor = componentPtr.as<Vst::IAudioProcessor>();
    if (!processor)
        return false;
    Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 512, 48000.0};
    // The order is VST3's: arrangement and setup come before activation. The chain stops at the
    // first refusal, and `active` then stays false, so the destructor doesn't deactivate what
    // never started.
    active = processor->setBusArrangements(&stereo, 1, &stereo, 1) == kResultTrue
             && processor->setupProcessing(setup) == kResultOk
             && componentPtr->activateBus(Vst::kAudio, Vst::kInput, 0, true) == kResultOk
             && componentPtr->activateBus(Vst::kAudio, Vst::kOutput, 0, true) == kResultOk
             && componentPtr->setActive(true) == kResultOk;
    // The result of setProcessing() isn't checked and doesn't decide whether activation succeeded.
    if (active)
        processor->setProcessing(true);
    return active;
}

std::vector<std::pair<Vst::ParamID, double>> Instance::parameterValues() const
{
    std::vector<std::pair<Vst::ParamID, double>> values;
    for (int32 i = 0; i < controllerPtr->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info{};
        // A parameter whose info can't be read is left out, so the list can be shorter than the
        // count.
        if (controllerPtr->getParameterInfo(i, info) == kResultOk)
            values.emplace_back(info.id, controllerPtr->getParamNormalized(info.id));
    }
    return values;
}

Instance::~Instance()
{
    // This also runs after a constructor that stopped early, so the parts are tested before use.
    // Processing stops before the component is deactivated, the reverse of activate().
    if (active)
    {
        if (auto processor = componentPtr.as<Vst::IAudioProcessor>())
            processor->setProcessing(false);
        componentPtr->setActive(false);
    }
    if (componentPtr && controllerPtr)
    {
        auto componentPoint = componentPtr.as<Vst::IConnectionPoint>();
        auto controllerPoint = controllerPtr.as<Vst::IConnectionPoint>();
        if (componentPoint && controllerPoint)
        {
            // Each side lets go of the other before either is terminated, so neither can send to a
            // peer that has shut down.
            componentPoint->disconnect(controllerPoint.get());
            controllerPoint->disconnect(componentPoint.get());
        }
    }
    if (controllerPtr)
    {
        // The handler belongs to the caller, so the controller drops it before terminating.
        controllerPtr->setComponentHandler(nullptr);
        controllerPtr->terminate();
    }
    if (componentPtr)
        componentPtr->terminate();
    // These references must go before the library is closed, since releasing them runs code inside
    // it.
    controllerPtr = {};
    componentPtr = {};
    // The factory outlives this instance (the framework's hosting may hold it too): it must not
    // keep a pointer to a host object that goes away with the instance.
    if (auto factory3 = factory.as<IPluginFactory3>())
        factory3->setHostContext(nullptr);
    factory = {};
    if (library != nullptr)
    {
        // ModuleExit comes after the last reference is released and before dlclose(), while its
        // code is still mapped.
        auto exit = reinterpret_cast<bool (*)()>(dlsym(library, "ModuleExit"));
        if (entered && exit != nullptr)
            exit();
        dlclose(library);
    }
}
} // namespace raw_vst3
