// A stand-in engine library for the loader's refusals: built once with an
// old version, once without its run entry.
#include "engines/EngineAbi.h"

extern "C" {

#ifndef QVN_FAKE_WITHOUT_RUN
QVN_ENGINE_EXPORT int32_t QVN_STDCALL ZipDllExec(TZipExecParams*)
{
    return 0;
}
#endif

QVN_ENGINE_EXPORT uint32_t QVN_STDCALL GetZipDllVersion(void)
{
    return QVN_FAKE_VERSION;
}
}
