// The fast response in vectors of eight doubles; built for AVX-512, called only where it runs.
#include "FastResponseKernel.h"

namespace endomira {

bool FastResponseAvx512(const TFastResponseJob& job) {
    return fastresponse::RunForPasses<8>(job);
}

} // namespace endomira
