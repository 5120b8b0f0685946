// The fast response with the vectors of two doubles that every processor of the platform has.
#include "FastResponseKernel.h"

namespace endomira {

bool FastResponsePortable(const TFastResponseJob& job) {
    return fastresponse::RunForPasses<2>(job);
}

} // namespace endomira
