#pragma once

// The body of the fast response kernels, written once over GCC vector types of W doubles and
// compiled in one translation unit per instruction set (FastResponsePortable.cpp,
// FastResponseAvx2.cpp, FastResponseAvx512.cpp). Everything here has internal linkage, so that no
// function built for a wider instruction set can stand in for another unit's copy; for the same
// reason the kernel calls no inline function of the standard library.
//
// How the work is laid out:
// - The first smoothing pass reads the normalised frame: a plain stencil, computed a row at a
//   time across the columns.
// - An in-place pass at row r needs its own row r - 1 and the previous pass's rows r and r + 1,
//   so in-place pass p runs two rows behind pass p - 1. At step t, one group of lanes holds every
//   pass: lane P - p holds pass p at row t - 2p, where P is the number of in-place passes (lane P
//   holds the first pass at row t, lane 0 the last pass at row t - 2P). Each lane reads its own
//   lane of step t - 1 (the row above) and the next lane of steps t - 1 and t - 2 (the previous
//   pass's rows r + 1 and r), so every group is kept twice: as computed and moved down by a lane.
// - Step t at column c needs step t - 1 up to column c + 1, step t - 2 up to column c + 1 and its
//   own column c - 1. A band of consecutive steps therefore sweeps the columns together, each step
//   two columns behind the one before: the steps of a band are independent chains at any moment,
//   and a step needs only the last few columns of the two before it, which stay in a small
//   circular buffer. The last two steps of a band also keep whole rows for the next band.
// - Lane 0 of every step is a row of the last pass; the Laplace filter, the threshold and the
//   undecided-band test run across the columns of those rows.
// Arithmetic is in double precision, multiplications and additions fused where the instruction
// set has them (MulAdd), in the order that FastResponse.cpp's bound counts.

#include "EndomiraProcessing.h"
#include "FastResponse.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__AVX__)
#include <immintrin.h>
#endif

namespace endomira::fastresponse {
namespace {

template <int W> struct TSimd;
template <> struct TSimd<2> {
    typedef double Vec __attribute__((vector_size(16)));
    typedef double Unaligned __attribute__((vector_size(16), aligned(8)));
    typedef std::int64_t Mask __attribute__((vector_size(16)));
    typedef std::int8_t Bytes __attribute__((vector_size(2)));
    static Vec Splat(double x) { return Vec{x, x}; }
    static Vec MulAdd(Vec a, Vec b, Vec c) { return a * b + c; }
};
// The wider groups exist only where the unit is built for them (their values change the calling
// convention).
#ifdef __AVX__
template <> struct TSimd<4> {
    typedef double Vec __attribute__((vector_size(32)));
    typedef double Unaligned __attribute__((vector_size(32), aligned(8)));
    typedef std::int64_t Mask __attribute__((vector_size(32)));
    typedef std::int8_t Bytes __attribute__((vector_size(4)));
    static Vec Splat(double x) { return Vec{x, x, x, x}; }
#ifdef __FMA__
    static Vec MulAdd(Vec a, Vec b, Vec c) {
        return _mm256_fmadd_pd(a, b, c);
    }
#else
    static Vec MulAdd(Vec a, Vec b, Vec c) {
        return a * b + c;
    }
#endif
};
#endif
#ifdef __AVX512F__
template <> struct TSimd<8> {
    typedef double Vec __attribute__((vector_size(64)));
    typedef double Unaligned __attribute__((vector_size(64), aligned(8)));
    typedef std::int64_t Mask __attribute__((vector_size(64)));
    typedef std::int8_t Bytes __attribute__((vector_size(8)));
    static Vec Splat(double x) { return Vec{x, x, x, x, x, x, x, x}; }
    static Vec MulAdd(Vec a, Vec b, Vec c) { return _mm512_fmadd_pd(a, b, c); }
};
#endif

constexpr int kW = kFrameWidth;
constexpr int kH = kFrameHeight;
constexpr int kFirstLive = kBorderClearWidth + 1;
constexpr int kLastLiveRow = kH - 2 - kBorderClearWidth;
constexpr int kLastLiveCol = kW - 2 - kBorderClearWidth;
// Rows are padded with zeros on both sides, so that vectors may run past either end.
constexpr int kPad = 8;
constexpr int kRowStride = kW + 2 * kPad;
constexpr int kInputRows = 4;
constexpr int kBand = 16;      // steps swept together
constexpr int kFinalRows = 32; // ring of last-pass rows: a band's rows and the three before
constexpr int kMaxLanes = kMaxFastInPlacePasses + 1;
// A step of a band keeps its groups in a ring indexed by tau = column + 2 i (i its place in the
// band): whatever the step, a value of tau is read by the steps after it at tau + 1 ... tau + 4,
// so a ring of 16 holds everything a tile of 8 values of tau needs, and every ring position in
// the tile loop below is a constant.
constexpr int kTauRing = 16;
constexpr int kTile = 8;
static_assert(kTauRing >= kTile + 4 + 4 && kTauRing % kTile == 0);

constexpr double kCorner = static_cast<double>(kSmoothCorner);
constexpr double kEdge = static_cast<double>(kSmoothEdge);
constexpr double kCentre = static_cast<double>(kSmoothCentre);

static_assert(kRowStride % 8 == 0 && kMaxLanes == 8);
static_assert(kFinalRows >= kBand + 3);
constexpr int kWorkDoubles = (kInputRows + kBand + kFinalRows) * kRowStride +
                             kBand * kTauRing * kMaxLanes * 2 + 2 * kW * kMaxLanes * 2 + 8;
static_assert(kWorkDoubles <= static_cast<int>(kFastResponseWorkDoubles));

// Typed accesses (a vector of doubles aliases doubles), so that the compiler knows a store into a
// plane leaves the kernel's pointers alone.
template <int W> typename TSimd<W>::Vec Load(const double* p) {
    return *reinterpret_cast<const typename TSimd<W>::Unaligned*>(p);
}

template <int W> void Store(double* p, typename TSimd<W>::Vec v) {
    *reinterpret_cast<typename TSimd<W>::Unaligned*>(p) = v;
}

template <int W> typename TSimd<W>::Vec Splat(double x) {
    return TSimd<W>::Splat(x);
}

// All lanes set, except lane `except` (none when it is out of range).
template <int W> typename TSimd<W>::Mask LanesExcept(int except) {
    typename TSimd<W>::Mask m = {};
    for (int i = 0; i < W; ++i) {
        m[i] = i == except ? 0 : -1;
    }
    return m;
}

// Lanes moved down by one: the last lane receives lane 0 of the group after.
template <int W>
typename TSimd<W>::Vec ShiftDown(typename TSimd<W>::Vec v, typename TSimd<W>::Vec after) {
    typename TSimd<W>::Mask order = {};
    for (int i = 0; i < W; ++i) {
        order[i] = i + 1;
    }
    return __builtin_shuffle(v, after, order);
}

template <int W> bool AnyLane(typename TSimd<W>::Mask m) {
    std::int64_t any = 0;
    for (int i = 0; i < W; ++i) {
        any |= m[i];
    }
    return any != 0;
}

struct TWork {
    double* Input;   // kInputRows padded rows of normalised values
    double* First;   // kBand padded rows of the first pass, one per step of the band
    double* Final;   // kFinalRows padded rows of the last pass
    double* Columns; // per step of the band: kTauRing groups, then the same moved down
    double* Carry;   // per parity of the step: kW groups, then the same moved down
};

TWork CarveWork(double* work, int lanes) {
    const auto address = reinterpret_cast<std::uintptr_t>(work);
    double* base = work + ((64 - address % 64) % 64) / sizeof(double);
    TWork w{};
    w.Input = base;
    w.First = w.Input + kInputRows * kRowStride;
    w.Final = w.First + kBand * kRowStride;
    w.Columns = w.Final + kFinalRows * kRowStride;
    w.Carry = w.Columns + kBand * kTauRing * lanes * 2;
    const double* end = w.Carry + 2 * kW * lanes * 2;
    std::memset(base, 0, static_cast<std::size_t>(end - base) * sizeof(double));
    return w;
}

double* RingRow(double* ring, int rows, int row) {
    return ring + (row & (rows - 1)) * kRowStride + kPad;
}

void FillInputRow(const TFastResponseJob& job, const TWork& w, int row) {
    double* out = RingRow(w.Input, kInputRows, row);
    const std::uint8_t* grey = job.Grey + static_cast<std::size_t>(row) * kW;
    for (int c = 0; c < kW; ++c) {
        out[c] = job.Lut[grey[c]];
    }
}

// The first smoothing pass at row r (1 ... 478) from the normalised rows r - 1 ... r + 1.
template <int W> void FirstPassRow(const TWork& w, int r, double* out) {
    using Vec = typename TSimd<W>::Vec;
    const double* up = RingRow(w.Input, kInputRows, r - 1);
    const double* mid = RingRow(w.Input, kInputRows, r);
    const double* down = RingRow(w.Input, kInputRows, r + 1);
    const Vec corner = Splat<W>(kCorner);
    const Vec edge = Splat<W>(kEdge);
    const Vec centre = Splat<W>(kCentre);
    for (int c = 1; c <= kW - 2; c += W) {
        const Vec corners = (Load<W>(up + c - 1) + Load<W>(up + c + 1)) +
                            (Load<W>(down + c - 1) + Load<W>(down + c + 1));
        const Vec edges =
            (Load<W>(up + c) + Load<W>(mid + c - 1)) + (Load<W>(mid + c + 1) + Load<W>(down + c));
        Store<W>(out + c, (corner * corners + edge * edges) + centre * Load<W>(mid + c));
    }
    // The last vector may have run over column 639 and the padding: both stay zero.
    for (int c = kW - 1; c < kW + kPad; ++c) {
        out[c] = 0.0;
    }
}

// Laplace filter, threshold and band test of one live row from the last pass's rows.
template <int W> bool DecideRow(const TFastResponseJob& job, const TWork& w, int r) {
    using Vec = typename TSimd<W>::Vec;
    using Mask = typename TSimd<W>::Mask;
    using Bytes = typename TSimd<W>::Bytes;
    const double* up = RingRow(w.Final, kFinalRows, r - 1);
    const double* mid = RingRow(w.Final, kFinalRows, r);
    const double* down = RingRow(w.Final, kFinalRows, r + 1);
    std::uint8_t* mask = job.Mask + static_cast<std::size_t>(r) * kW;
    double* response =
        job.Response != nullptr ? job.Response + static_cast<std::size_t>(r) * kW : nullptr;
    // Columns 8 ... 631 in whole vectors; the two outside the live ones are masked off.
    constexpr int kFirstColumn = kFirstLive - 1;
    constexpr int kLastColumn = kLastLiveCol + 1;
    static_assert((kLastColumn - kFirstColumn + 1) % W == 0);
    constexpr int kLastVector = kLastColumn - W + 1;
    const Mask all = LanesExcept<W>(-1);
    const Mask firstLive = LanesExcept<W>(0);
    const Mask lastLive = LanesExcept<W>(W - 1);
    const Vec twelve = Splat<W>(12.0);
    const double s = job.Sensitivity;
    const double low = job.Band.Low;
    const double high = job.Band.High;
    Mask undecided = all & 0;
    for (int c = kFirstColumn; c <= kLastColumn; c += W) {
        const Vec corners = (Load<W>(up + c - 1) + Load<W>(up + c + 1)) +
                            (Load<W>(down + c - 1) + Load<W>(down + c + 1));
        const Vec edges =
            (Load<W>(up + c) + Load<W>(down + c)) + (Load<W>(mid + c - 1) + Load<W>(mid + c + 1));
        const Vec value = (corners + (edges + edges)) - twelve * Load<W>(mid + c);
        const Mask live = c == kFirstColumn ? firstLive : (c == kLastVector ? lastLive : all);
        undecided |= (value >= low) & (value <= high) & live;
        const Bytes on = __builtin_convertvector((value <= s) & live, Bytes);
        std::memcpy(mask + c, &on, sizeof on);
        if (response != nullptr) {
            Store<W>(response + c, value);
        }
    }
    return !AnyLane<W>(undecided);
}

// Lane q of step t holds pass P - q at row t - 2 (P - q) (lanes above P are unused). Rows 0 and
// 479 of every pass are zero; the rows before and after them that the pipeline runs through at
// its start and end are never read, so they may hold anything finite, and only the steps that
// reach row 0 or 479 on some lane clear lanes.
bool LaneCleared(int lane, int step, int passes) {
    const int pass = passes - lane;
    const int row = step - 2 * pass;
    return lane < passes && (row == 0 || row == kH - 1);
}

template <int W> typename TSimd<W>::Mask KeptLanes(int firstLane, int step, int passes) {
    typename TSimd<W>::Mask m = {};
    for (int i = 0; i < W; ++i) {
        m[i] = LaneCleared(firstLane + i, step, passes) ? 0 : -1;
    }
    return m;
}

template <int W, int V> struct TStep {
    double* Ring;           // kTauRing groups, then the same moved down by a lane
    const double* Above;    // step t - 1: its ring, or whole rows (group of column c at c * L)
    const double* TwoAbove; // step t - 2, likewise
    double* Carry;          // whole rows for the next band, or null
    const double* First;    // first pass at row t
    double* Final;          // last pass at row t - 2P
    bool Clears;            // whether Kept clears some lane
    typename TSimd<W>::Mask Kept[V];
    typename TSimd<W>::Mask FirstPass[V]; // the lane of the first pass
};

// Step i of a band over tau0 ... tau0 + 7: the in-place passes of its lanes at the columns
// tau - 2 i. Phase is tau0 modulo the ring. Above and TwoAbove come from the previous band's
// whole rows for the first two steps of a band, from the ring for the others. The last two steps
// of a band also hand whole rows (Carry) to the next band. A General tile may reach past columns
// 1 ... 638 or clear lanes; the others, by far the most, do neither.
template <int W, int V, int Phase, bool AboveRows, bool TwoAboveRows, bool Carries, bool General>
void StepTile(const TStep<W, V>& st, int tau0, int i) {
    using Vec = typename TSimd<W>::Vec;
    using Mask = typename TSimd<W>::Mask;
    constexpr int L = W * V;
    const Vec corner = Splat<W>(kCorner);
    const Vec edge = Splat<W>(kEdge);
    const Vec centre = Splat<W>(kCentre);
    const Vec zero = Splat<W>(0.0);
    const int c0 = tau0 - 2 * i;
    const auto slot = [](int k) { return ((Phase + k) % kTauRing + kTauRing) % kTauRing * L; };
    double* const ring = st.Ring;
    const double* const above = st.Above + (AboveRows ? c0 * L : 0);
    const double* const twoAbove = st.TwoAbove + (TwoAboveRows ? c0 * L : 0);
    double* const carry = Carries ? st.Carry + c0 * L : nullptr;
    const double* const first = st.First + c0;
    double* const final = st.Final + c0;
    const bool clears = General && st.Clears;
    Mask kept[V];
    decltype(Mask{} != 0) firstPass[V];
    // The left neighbour, kept in registers along the tile. Lanes that are never read (those of
    // the first pass, those above P) may hold other values here than in the ring.
    Vec left[V];
    for (int v = 0; v < V; ++v) {
        kept[v] = st.Kept[v];
        firstPass[v] = st.FirstPass[v] != 0;
        left[v] = Load<W>(ring + slot(-1) + v * W);
    }
#pragma GCC unroll 8
    for (int k = 0; k < kTile; ++k) {
        double* out = ring + slot(k);
        double* outShifted = out + kTauRing * L;
        if constexpr (General) {
            const int c = c0 + k;
            if (c < 1 || c > kW - 2) {
                // Columns 0 and 639 are zero on every pass; the places beyond are never read.
                for (int v = 0; v < V; ++v) {
                    if (c == 0 || c == kW - 1) {
                        Store<W>(out + v * W, zero);
                        Store<W>(outShifted + v * W, zero);
                    }
                    left[v] = zero;
                }
                continue;
            }
        }
        // Step t - 1 at columns c - 1, c, c + 1 (as computed: the row above; moved down a lane:
        // the previous pass's row below) and step t - 2 at columns c, c + 1, moved down (the
        // previous pass's row).
        const double* u0;
        const double* u1;
        const double* u2;
        const double* m1;
        const double* m2;
        std::ptrdiff_t moved;
        if constexpr (AboveRows) {
            u0 = above + (k - 1) * L;
            u1 = u0 + L;
            u2 = u1 + L;
            moved = kW * L;
        } else {
            u0 = above + slot(k - 3);
            u1 = above + slot(k - 2);
            u2 = above + slot(k - 1);
            moved = kTauRing * L;
        }
        if constexpr (TwoAboveRows) {
            m1 = twoAbove + kW * L + k * L;
            m2 = m1 + L;
        } else {
            m1 = twoAbove + kTauRing * L + slot(k - 4);
            m2 = twoAbove + kTauRing * L + slot(k - 3);
        }
        Vec value[V];
        for (int v = 0; v < V; ++v) {
            const int o = v * W;
            const Vec corners = (Load<W>(u0 + o) + Load<W>(u2 + o)) +
                                (Load<W>(u0 + moved + o) + Load<W>(u2 + moved + o));
            const Vec edges = (Load<W>(u1 + o) + Load<W>(m2 + o)) + Load<W>(u1 + moved + o);
            Vec sum = TSimd<W>::MulAdd(corner, corners, edge * edges);
            sum = TSimd<W>::MulAdd(centre, Load<W>(m1 + o), sum);
            left[v] = TSimd<W>::MulAdd(edge, left[v], sum);
            Vec y = firstPass[v] ? Splat<W>(first[k]) : left[v];
            if (clears) {
                y = reinterpret_cast<Vec>(reinterpret_cast<Mask>(y) & kept[v]);
            }
            value[v] = y;
            Store<W>(out + o, y);
        }
        for (int v = 0; v < V; ++v) {
            const Vec shifted = ShiftDown<W>(value[v], v + 1 < V ? value[v + 1] : zero);
            Store<W>(outShifted + v * W, shifted);
            if constexpr (Carries) {
                Store<W>(carry + k * L + v * W, value[v]);
                Store<W>(carry + kW * L + k * L + v * W, shifted);
            }
        }
        final[k] = value[0][0];
    }
}

template <int W, int V, int Phase, bool General>
void StepTileFrom(const TStep<W, V>& st, int tau0, int i) {
    if (i >= 2) {
        if (st.Carry != nullptr) {
            StepTile<W, V, Phase, false, false, true, General>(st, tau0, i);
        } else {
            StepTile<W, V, Phase, false, false, false, General>(st, tau0, i);
        }
    } else if (i == 1) {
        StepTile<W, V, Phase, false, true, false, General>(st, tau0, i);
    } else {
        StepTile<W, V, Phase, true, true, false, General>(st, tau0, i);
    }
}

template <int W, int V> void StepTileAt(const TStep<W, V>& st, int tau0, int i) {
    const int c0 = tau0 - 2 * i;
    const bool even = tau0 % kTauRing == 0;
    if (st.Clears || c0 < 1 || c0 + kTile - 1 > kW - 2) {
        even ? StepTileFrom<W, V, 0, true>(st, tau0, i)
             : StepTileFrom<W, V, kTile, true>(st, tau0, i);
    } else {
        even ? StepTileFrom<W, V, 0, false>(st, tau0, i)
             : StepTileFrom<W, V, kTile, false>(st, tau0, i);
    }
}

// No in-place pass: the last pass is the first.
template <int W> bool RunFirstPassOnly(const TFastResponseJob& job, const TWork& w) {
    FillInputRow(job, w, 0);
    FillInputRow(job, w, 1);
    for (int t = 1; t <= kLastLiveRow + 1; ++t) {
        FillInputRow(job, w, t + 1);
        FirstPassRow<W>(w, t, RingRow(w.Final, kFinalRows, t));
        if (t - 1 >= kFirstLive && !DecideRow<W>(job, w, t - 1)) {
            return false;
        }
    }
    return true;
}

template <int W, int V> bool Run(const TFastResponseJob& job) {
    constexpr int L = W * V;
    const int passes = job.InPlacePasses;
    const TWork w = CarveWork(job.Work, L);
    if (passes == 0) {
        return RunFirstPassOnly<W>(job, w);
    }
    const auto ring = [&](int i) { return w.Columns + i * kTauRing * L * 2; };
    const auto carry = [&](int step) { return w.Carry + (step & 1) * kW * L * 2; };

    FillInputRow(job, w, 0);
    FillInputRow(job, w, 1);
    int inputRows = 2;
    int decided = kFirstLive - 1;
    const int lastStep = kLastLiveRow + 1 + 2 * passes;
    TStep<W, V> steps[kBand];
    for (int t0 = 1; t0 <= lastStep; t0 += kBand) {
        const int n = lastStep - t0 + 1 < kBand ? lastStep - t0 + 1 : kBand;
        for (int i = 0; i < n; ++i) {
            const int t = t0 + i;
            double* first = w.First + i * kRowStride;
            if (t <= kH - 2) {
                while (inputRows <= t + 1) {
                    FillInputRow(job, w, inputRows++);
                }
                FirstPassRow<W>(w, t, first + kPad);
            } else {
                std::memset(first, 0, sizeof(double) * kRowStride);
            }
            TStep<W, V>& st = steps[i];
            st.Ring = ring(i);
            st.Above = i >= 1 ? ring(i - 1) : carry(t - 1);
            st.TwoAbove = i >= 2 ? ring(i - 2) : carry(t - 2);
            st.Carry = i >= kBand - 2 ? carry(t) : nullptr;
            st.First = first + kPad;
            st.Final = RingRow(w.Final, kFinalRows, t - 2 * passes);
            st.Clears = false;
            for (int v = 0; v < V; ++v) {
                st.Kept[v] = KeptLanes<W>(v * W, t, passes);
                st.Clears = st.Clears || AnyLane<W>(st.Kept[v] == 0);
                st.FirstPass[v] = LanesExcept<W>(passes - v * W) == 0;
            }
        }
        // Step i works on column tau - 2i, for columns 0 ... 639.
        const int lastTau = kW - 1 + 2 * (n - 1);
        for (int tau0 = 0; tau0 <= lastTau; tau0 += kTile) {
            for (int i = 0; i < n; ++i) {
                if (tau0 + kTile - 1 - 2 * i < 0 || tau0 - 2 * i > kW - 1) {
                    continue;
                }
                StepTileAt<W, V>(steps[i], tau0, i);
            }
        }
        // Rows whose neighbours below are now complete.
        const int lastFinal = t0 + n - 1 - 2 * passes;
        while (decided < kLastLiveRow && decided + 1 <= lastFinal - 1) {
            if (!DecideRow<W>(job, w, ++decided)) {
                return false;
            }
        }
    }
    return true;
}

// The number of lane groups follows from the pass count: passes + 1 lanes in V groups of W.
template <int W> bool RunForPasses(const TFastResponseJob& job) {
    const int lanes = job.InPlacePasses + 1;
    const int groups = (lanes + W - 1) / W;
    if (groups == 1) {
        return Run<W, 1>(job);
    }
    if constexpr (kMaxLanes / W >= 2) {
        if (groups == 2) {
            return Run<W, 2>(job);
        }
    }
    if constexpr (kMaxLanes / W >= 4) {
        if (groups == 3) {
            return Run<W, 3>(job);
        }
        if (groups == 4) {
            return Run<W, 4>(job);
        }
    }
    return false;
}

} // namespace
} // namespace endomira::fastresponse
