// The fast response in vectors of four doubles; built for AVX2, called only where it runs.
#include "FastResponseKernel.h"

namespace endomira {

bool FastResponseAvx2(const TFastResponseJob& job) {
    return fastresponse::RunForPasses<4>(job);
}

} // namespace endomira
