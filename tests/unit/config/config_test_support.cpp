/*
 * Reads one configuration field through the key table's field pointer and returns it as JSON.
 */
#include "config_test_support.h"

#include <cmath>

namespace moxtail::test {

Json config_value(config::AppConfig& config, const std::string& dotted) {
    return std::visit(
        [](auto* field) -> Json {
            using T = std::remove_pointer_t<decltype(field)>;
            // NaN never compares equal to itself, so non-finite doubles become text that EXPECT_EQ
            // can match.
            if constexpr (std::is_same_v<T, double>) {
                if (std::isnan(*field))
                    return "nan";
                if (std::isinf(*field))
                    return *field > 0 ? "inf" : "-inf";
            }
            return *field;
        },
        config_key(dotted).field(config));
}

} // namespace moxtail::test
