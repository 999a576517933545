// Runs JavaScript in the real window's page and waits for its (awaited) result.
#pragma once

#include <webkit/webkit.h>

#include <boost/json.hpp>

#include <string>

namespace riviro::test {

/// Runs `corps` as the body of an async function in the page. Returns {"valeur": result} or,
/// when it throws or rejects, {"erreur": text}; {"erreur": …} also when the script runs longer
/// than `delaiS` seconds.
[[nodiscard]] boost::json::value executerDansPage(WebKitWebView* vue, const std::string& corps,
                                                  unsigned delaiS = 30);

}  // namespace riviro::test
