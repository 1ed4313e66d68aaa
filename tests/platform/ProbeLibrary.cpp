// Loaded by the dynamic-library tests: one entry that answers a known value.
#ifdef _WIN32
#define QVN_PROBE_EXPORT __declspec(dllexport)
#else
#define QVN_PROBE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" QVN_PROBE_EXPORT int qvnProbeAnswer()
{
    return 160;
}
