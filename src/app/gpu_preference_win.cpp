// Hybrid-graphics laptops run a program on the discrete GPU when it exports these two values
// (the published NVIDIA Optimus and AMD PowerXpress conventions).
#include <windows.h>

extern "C" {
__declspec(dllexport) DWORD NvOptimusEnablement = 1;
__declspec(dllexport) DWORD AmdPowerXpressRequestHighPerformance = 1;
}
