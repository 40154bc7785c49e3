#pragma once

#include "config/app_config.h"
#include "core/json.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace moxtail::test {

// Sets or removes one environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// Makes the detected language English whatever the machine's locale.
struct EnglishLocale {
    ScopedEnv lc_all{"LC_ALL", std::string("C")};
};

// The key of the table named "section.key".
inline const config::ConfigKey& config_key(const std::string& dotted) {
    for (const auto& key : config::config_keys())
        if (std::string(key.section) + "." + key.name == dotted)
            return key;
    throw std::runtime_error("no config key " + dotted);
}

// The value of "section.key" as JSON; non-finite floats as the texts "nan", "inf", "-inf".
Json config_value(config::AppConfig& config, const std::string& dotted);

inline std::string fixture_path(const std::string& name) {
    return std::string(MOXTAIL_TEST_DATA) + "/" + name;
}

} // namespace moxtail::test
