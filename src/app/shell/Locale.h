#pragma once

namespace trendmill {

// The decimal separator of the user's locale, as core formatting takes it
// ('.' when the locale's is not a single ASCII character).
char localeDecimalSeparator();

} // namespace trendmill
