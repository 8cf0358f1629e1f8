#pragma once

#include <stdexcept>
#include <string>

namespace kladdora {

// An operation called in a state that does not allow it ("Database is not open").
class StateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Data that breaks a rule before it reaches the database (a missing required
// column, a bad enumeration name, a malformed JSON row).
class InvalidDataError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Another running process (a second window of the program, a tool) works on
// the data directory; nothing in it was touched.
class DataDirectoryInUseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace kladdora
