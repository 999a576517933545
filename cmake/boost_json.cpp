// Boost.JSON compiled into the core (header-only use, for the cross build).
#include <boost/json/src.hpp>
