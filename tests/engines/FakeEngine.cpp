// A stand-in engine library for the loader's refusals: built once with an
// old version, once without its run entry.
#include "engines/EngineAbi.h"

extern "C" {

#ifndef QVN_FAKE_WITHOUT_RUN
__attribute__((visibility("default"))) int32_t QVN_STDCALL ZipDllExec(TZipExecParams*)
{
    return 0;
}
#endif

__attribute__((visibility("default"))) uint32_t QVN_STDCALL GetZipDllVersion(void)
{
    return QVN_FAKE_VERSION;
}
}
