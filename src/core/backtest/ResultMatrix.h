#pragma once

#include <vector>

namespace trendmill {

// The optimiser's results by pair of periods, [a][b] with a, b below 224.
// The window keeps one for the whole run; it starts all 0.
class ResultMatrix {
  public:
    static constexpr int kSize = 224;

    ResultMatrix() : m_values(size_t(kSize) * kSize, 0.0f) {}

    float at(int a, int b) const { return inside(a, b) ? m_values[size_t(a) * kSize + size_t(b)] : 0.0f; }
    void set(int a, int b, float value) { m_values[size_t(a) * kSize + size_t(b)] = value; }
    static bool inside(int a, int b) { return a >= 0 && b >= 0 && a < kSize && b < kSize; }

  private:
    std::vector<float> m_values;
};

} // namespace trendmill
