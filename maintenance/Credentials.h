// SPDX-License-Identifier: MIT
// The one user name and password with which the tool talks to the server.
#pragma once

#include <string>

namespace kalvetor {

struct Credentials {
    std::string userName;
    std::string password;

    // ISC_USER and ISC_PASSWORD from the environment when set (the convention
    // of Firebird's own tools); otherwise the user's settings (organisation and
    // application "Kalvetor", keys user_name and password); otherwise the
    // stock values of kalvetor.conf beside the program. Throws kalvetor::Error
    // for a value over 255 bytes.
    static Credentials Load();
};

}  // namespace kalvetor
