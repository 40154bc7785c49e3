/*
 * Provides a value-or-error type. The general Result keeps either a T or an Error in a variant,
 * while the void specialisation keeps an Error and a failure flag. ok() and the bool conversion
 * report which side is held, and success() and fail() build the two cases.
 */
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace moxtail {

// One plain error text: the action and subject first, the cause last.
struct Error {
    std::string text;
};

// A value or one error text (g++ 12 has no std::expected).
template <class T> class Result {
public:
    Result(T value) : m_data(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_data(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_data.index() == 0; }
    explicit operator bool() const { return ok(); }

    // std::get throws std::bad_variant_access when the result holds an error, so check ok() first.
    T& value() & { return std::get<0>(m_data); }
    const T& value() const& { return std::get<0>(m_data); }
    T&& value() && { return std::get<0>(std::move(m_data)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    // Throws in the same way when the result holds a value.
    const Error& error() const { return std::get<1>(m_data); }
    const std::string& error_text() const { return error().text; }

private:
    std::variant<T, Error> m_data;
};

template <> class Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)), m_failed(true) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    // For Result<void>, success gives an Error with empty text here rather than a throw.
    const Error& error() const { return m_error; }
    const std::string& error_text() const { return m_error.text; }

private:
    Error m_error;
    bool m_failed = false;
};

inline Result<void> success() {
    return {};
}
inline Error fail(std::string text) {
    return Error{std::move(text)};
}

} // namespace moxtail
