/*
 * Builds the strong engine's search settings from environment variables. TuningFromEnvironment
 * starts from a default Tuning and passes its fields through ReadAs, which hands the text and
 * range check to Read and converts the number back to the field's type. The first bad value ends
 * the chain with its variable named in the error, and the caller's Tuning is replaced only after
 * the whole chain has passed.
 */
#include "cli/engine_tuning.h"

#include <cstdio>
#include <cstdlib>

namespace kn::cli {

namespace {

bool Read(const char* name, double lo, double hi, double& out, std::string& error) {
    const char* v = std::getenv(name);
    if (v == nullptr) return true;
    char* end = nullptr;
    const double d = std::strtod(v, &end);
    // Written as a negated range test so that "nan", which strtod accepts, is refused too; an
    // empty value or trailing text such as "5x" also fails.
    if (*v == 0 || end == nullptr || *end != 0 || !(d >= lo && d <= hi)) {
        char range[64];
        std::snprintf(range, sizeof range, " must be a number from %g to %g", lo, hi);
        error = name + std::string(range);
        return false;
    }
    out = d;
    return true;
}

template <typename T>
bool ReadAs(const char* name, double lo, double hi, T& field, std::string& error) {
    // Starting from the field's own value lets an unset variable leave it as it was.
    double d = static_cast<double>(field);
    if (!Read(name, lo, hi, d, error)) return false;
    field = static_cast<T>(d);
    return true;
}

}  // namespace

bool TuningFromEnvironment(strong::Tuning& out, std::string& error) {
    strong::Tuning t;
    // The switches go through int copies, so "0.5" is cut to 0 and means off.
    int rave = t.rave ? 1 : 0, block = t.block ? 1 : 0, guard = t.guard ? 1 : 0, ladders = t.ladders ? 1 : 0,
        komi = t.komi ? 1 : 0, recycle = t.recycle ? 1 : 0;
    const bool ok =
        ReadAs("KN_ENGINE_CUT", 0, 4000, t.playoutDots, error) && ReadAs("KN_ENGINE_C", 0, 100, t.explore, error) &&
        ReadAs("KN_ENGINE_RADIUS", 1, 4, t.radius, error) &&
        ReadAs("KN_ENGINE_PRADIUS", 0, 63, t.playoutRadius, error) && ReadAs("KN_ENGINE_BLOCK", 0, 1, block, error) &&
        ReadAs("KN_ENGINE_RAVE", 0, 1, rave, error) && ReadAs("KN_ENGINE_RBIAS", 0, 100, t.raveBias, error) &&
        ReadAs("KN_ENGINE_REXP", 0, 100, t.raveExplore, error) &&
        ReadAs("KN_ENGINE_SCOREW", 0, 1, t.scoreWeight, error) &&
        ReadAs("KN_ENGINE_PRIOR", 0, 1000, t.priorVisits, error) && ReadAs("KN_ENGINE_GUARD", 0, 1, guard, error) &&
        ReadAs("KN_ENGINE_LADDER", 0, 1, ladders, error) && ReadAs("KN_ENGINE_KOMI", 0, 1, komi, error) &&
        ReadAs("KN_ENGINE_MEMORY", 8, 65536, t.memoryMb, error) &&
        ReadAs("KN_ENGINE_RECYCLE", 0, 1, recycle, error);
    if (!ok) return false;
    t.rave = rave != 0;
    t.block = block != 0;
    t.guard = guard != 0;
    t.ladders = ladders != 0;
    t.komi = komi != 0;
    t.recycle = recycle != 0;
    out = t;
    return true;
}

}  // namespace kn::cli
