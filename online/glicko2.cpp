#include "online/glicko2.h"

#include <cmath>

namespace kn::online {

namespace {

constexpr double kPi = 3.14159265358979323846;

double G(double phi) { return 1.0 / std::sqrt(1.0 + 3.0 * phi * phi / (kPi * kPi)); }
double E(double mu, double muJ, double phiJ) { return 1.0 / (1.0 + std::exp(-G(phiJ) * (mu - muJ))); }

// Step 5: the new volatility sigma' from delta, phi, v and the old sigma.
double NewVolatility(double sigma, double phi, double v, double delta, double tau) {
    const double a = std::log(sigma * sigma);
    const auto f = [&](double x) {
        const double ex = std::exp(x);
        const double d = phi * phi + v + ex;
        return ex * (delta * delta - phi * phi - v - ex) / (2.0 * d * d) - (x - a) / (tau * tau);
    };
    double A = a, B = 0;
    if (delta * delta > phi * phi + v) {
        B = std::log(delta * delta - phi * phi - v);
    } else {
        int k = 1;
        while (f(a - k * tau) < 0 && k < 1000) ++k;
        B = a - k * tau;
    }
    double fA = f(A), fB = f(B);
    // Bounded: the bracket halves at least every other step.
    for (int step = 0; step < 1000 && std::fabs(B - A) > kGlickoTolerance; ++step) {
        const double C = A + (A - B) * fA / (fB - fA);
        const double fC = f(C);
        if (fC * fB <= 0) {
            A = B;
            fA = fB;
        } else {
            fA /= 2;
        }
        B = C;
        fB = fC;
    }
    return std::exp(A / 2);
}

}  // namespace

Glicko GlickoUpdate(const Glicko& player, const std::vector<GlickoGame>& games, double tau) {
    // Step 2: onto the Glicko-2 scale.
    const double mu = (player.rating - 1500.0) / kGlickoScale;
    const double phi = player.deviation / kGlickoScale;
    if (games.empty()) {
        const double widened = std::sqrt(phi * phi + player.volatility * player.volatility);
        return {player.rating, widened * kGlickoScale, player.volatility};
    }
    // Steps 3 and 4: the estimated variance v and the improvement delta.
    double vInverse = 0, sum = 0;
    for (const GlickoGame& g : games) {
        const double muJ = (g.opponent.rating - 1500.0) / kGlickoScale;
        const double phiJ = g.opponent.deviation / kGlickoScale;
        const double e = E(mu, muJ, phiJ);
        vInverse += G(phiJ) * G(phiJ) * e * (1 - e);
        sum += G(phiJ) * (g.score - e);
    }
    const double v = 1.0 / vInverse;
    const double delta = v * sum;
    // Steps 5 to 7: the volatility, the pre-period deviation, the new values.
    const double sigma = NewVolatility(player.volatility, phi, v, delta, tau);
    const double phiStar = std::sqrt(phi * phi + sigma * sigma);
    const double phiNew = 1.0 / std::sqrt(1.0 / (phiStar * phiStar) + 1.0 / v);
    const double muNew = mu + phiNew * phiNew * sum;
    // Step 8: back to the Glicko scale.
    return {kGlickoScale * muNew + 1500.0, kGlickoScale * phiNew, sigma};
}

}  // namespace kn::online
