// Loaded by the dynamic-library tests: one entry that answers a known value.
extern "C" __attribute__((visibility("default"))) int qvnProbeAnswer()
{
    return 160;
}
