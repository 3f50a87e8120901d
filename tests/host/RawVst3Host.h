#pragma once

// A VST3 host with nothing between it and a product but the SDK's interfaces, for what the
// framework's own hosting hides: which host name the plug-in sees, and what it calls back, on which
// thread, while the host is inside one of its calls.
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace raw_vst3
{
// Holds one reference to an interface and releases it.
template <typename Interface>
class Ptr
{
public:
    Ptr() = default;
    explicit Ptr(Interface* adopted) : object(adopted) {}
    Ptr(const Ptr&) = delete;
    Ptr& operator=(const Ptr&) = delete;
    Ptr(Ptr&& other) noexcept : object(other.object) { other.object = nullptr; }
    Ptr& operator=(Ptr&& other) noexcept
    {
        std::swap(object, other.object);
        return *this;
    }
    ~Ptr()
    {
        if (object != nullptr)
            object->release();
    }

    Interface* get() const { return object; }
    Interface* operator->() const { return object; }
    explicit operator bool() const { return object != nullptr; }

    // The same object seen through another of its interfaces, or an empty pointer.
    template <typename Other>
    Ptr<Other> as() const
    {
        void* other = nullptr;
        if (object == nullptr || object->queryInterface(Other::iid, &other) != Steinberg::kResultOk)
            return {};
        return Ptr<Other>(static_cast<Other*>(other));
    }

private:
    Interface* object = nullptr;
};

// The host object a plug-in asks for its name; `name` is what it answers.
class HostApplication final : public Steinberg::Vst::IHostApplication
{
public:
    explicit HostApplication(std::string hostName) : name(std::move(hostName)) {}

    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 result) override;
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID, Steinberg::TUID, void** object) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    std::string name;
};

// The host's side of the controller's calls. Like a host that holds its own lock while it calls the
// plug-in, it holds `hostLock` around such calls (see HostLock); a callback that would take that lock
// again on the thread holding it, and so hang a host whose lock is not recursive, is counted instead.
class ComponentHandler final : public Steinberg::Vst::IComponentHandler
{
public:
    struct Restart
    {
        Steinberg::int32 flags;
        std::thread::id thread;
        bool reentrant; // on the thread that held the host's lock, inside the host's call
    };

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    std::vector<Restart> restarts() const;
    int edits() const { return editCalls.load(); }
    // Callbacks that came on the thread holding the host's lock and would have taken it again.
    int reentries() const { return reentered.load(); }
    void forget();

    // Held by the host for the length of one of its calls into the plug-in.
    class HostLock
    {
    public:
        explicit HostLock(ComponentHandler& handler);
        ~HostLock();

    private:
        ComponentHandler& owner;
    };

private:
    std::mutex hostLock;
    std::atomic<std::thread::id> holder{};
    mutable std::mutex recordLock;
    std::vector<Restart> recorded;
    std::atomic<int> editCalls{0}, reentered{0};
};

// A stream over bytes in memory, readable and sizeable as hosts hand state to a plug-in.
class MemoryStream final : public Steinberg::IBStream, public Steinberg::ISizeableStream
{
public:
    explicit MemoryStream(std::vector<char> contents = {}) : bytes(std::move(contents)) {}

    Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 count, Steinberg::int32* done) override;
    Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 count, Steinberg::int32* done) override;
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 to, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* position) override;
    Steinberg::tresult PLUGIN_API getStreamSize(Steinberg::int64& size) override;
    Steinberg::tresult PLUGIN_API setStreamSize(Steinberg::int64 size) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    std::vector<char> bytes;
    Steinberg::int64 position = 0;
};

// One instance of a bundle's effect, its component and controller connected to each other, as a
// host sets them up: the module entered, the factory given the host object, both halves initialised
// with it, the handler installed on the controller.
class Instance
{
public:
    Instance(const std::string& bundlePath, HostApplication& host, ComponentHandler& handler);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    // Empty when the instance is ready; otherwise what failed.
    const std::string& error() const { return failure; }

    Steinberg::Vst::IComponent& component() const { return *componentPtr.get(); }
    Steinberg::Vst::IEditController& controller() const { return *controllerPtr.get(); }

    // Stereo in and out, 48 kHz, blocks of 512, active and processing, as a track would run it.
    bool activate();

    // Every parameter's id and the value the controller reports for it.
    std::vector<std::pair<Steinberg::Vst::ParamID, double>> parameterValues() const;

private:
    void* library = nullptr;
    bool entered = false;
    Ptr<Steinberg::IPluginFactory> factory;
    Ptr<Steinberg::Vst::IComponent> componentPtr;
    Ptr<Steinberg::Vst::IEditController> controllerPtr;
    bool active = false;
    std::string failure;
};
} // namespace raw_vst3
