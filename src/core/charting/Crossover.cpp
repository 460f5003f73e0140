/*
 * Solves for the next day's price at which the two averages, or the price and the single average,
 * come out equal, and words the result. It reads the averages stored at the window's last point,
 * so the points must already be calculated for the same window and settings.
 */
#include "charting/Crossover.h"

#include "store/PriceText.h"

namespace trendmill {

std::optional<float> nextDayCrossoverPrice(const TGraphArray& points, const GraphWindow& window,
                                           const AveragingSettings& settings)
{
    if (window.empty() || window.last >= int(points.size()))
        return std::nullopt;
    const int A = settings.a;
    const int B = settings.b;
    if (B <= 1)
        return 0.0f;
    const int E = window.last;
    // Fewer than B prices exist up to E here, and E - B + 1 below would be a negative index.
    if (averageStart(B, window) > E)
        return std::nullopt;
    const TGraphPoint& last = points[size_t(E)];
    const double avg1 = last.avg1;
    const double avg2 = last.avg2;
    double p;
    if (settings.kind == AverageKind::Simple) {
        // Tomorrow each average drops its oldest price and takes in p. Prices 10, 20, 30 with A =
        // 2, B = 3 give (60 - 20 - 30) / 1 = 10, and both averages become 20.
        if (settings.twoAverages())
            p = (double(B) * points[size_t(E - A + 1)].price - double(A) * points[size_t(E - B + 1)].price +
                 (avg2 - avg1) * (double(A) * B)) /
                double(B - A);
        else
            p = (double(B) * avg1 - points[size_t(E - B + 1)].price) / double(B - 1);
    } else {
        // Solves for p with the next average taken as ((n - 1) * avg + 2p) / (n + 1).
        if (settings.twoAverages())
            p = (double(B - 1) * avg2 * double(A + 1) - double(A - 1) * avg1 * double(B + 1)) / (2.0 * (B - A));
        else
            p = avg1;
    }
    return float(p);
}

std::string crossoverMessage(const std::optional<float>& price, const GraphWindow& window,
                             const AveragingSettings& settings, char decimalSeparator)
{
    if (price)
        return "Price threshold for crossover the next day is " + formatPrice(*price, decimalSeparator);
    if (window.empty() || settings.b <= 1)
        return "There is no crossover price: the share has no prices.";
    const std::string b = std::to_string(settings.b);
    return "There is no crossover price: the " + b + "-day average needs at least " + b + " prices.";
}

} // namespace trendmill
