// Test entry point for tests that open real windows: a framework application, because only an
// application installs the X error handlers a window on a bare X server needs. The tests run on
// the message thread from initialise(), then the application quits with their result.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class TestApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "tests"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise(const juce::String&) override
    {
        setApplicationReturnValue(RUN_ALL_TESTS());
        quit();
    }
    void shutdown() override {}
};

juce::JUCEApplicationBase* createApplication()
{
    return new TestApplication();
}
} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    juce::JUCEApplicationBase::createInstance = &createApplication;
#if JUCE_WINDOWS
    return juce::JUCEApplicationBase::main(); // the framework reads the command line itself there
#else
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
#endif
}
