// The compound module linked into the program itself, for the fuzzer: sanitizers see into it.
#include "exchange/CompoundFile.h"

extern "C" const lng::CompoundFileBackend *lngCompoundFileBackend();

namespace lng {

const CompoundFileBackend *compoundFiles(QString *)
{
    return lngCompoundFileBackend();
}

} // namespace lng
