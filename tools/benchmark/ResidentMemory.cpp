/*
 * Scans the kernel's status text for one named field; the two public figures differ only in the
 * field they ask for.
 */
#include "ResidentMemory.h"

#include <fstream>
#include <string>

namespace resident_memory
{
namespace
{
double statusField(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // The colon keeps a name from matching a longer one.
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stod(line.substr(field.size() + 1)) / 1024.0; // the kernel gives kB
    return 0.0;
}
} // namespace

double currentMegabytes()
{
    return statusField("VmRSS");
}

double peakMegabytes()
{
    return statusField("VmHWM");
}
} // namespace resident_memory
