/*
 * Builds the greet text around the name, e.g. "Hello, world! You've been greeted from Zephro!".
 */
#include "core/greeting.h"

namespace zephro_lib {

std::string greeting(std::string_view name) {
    std::string text = "Hello, ";
    text += name;
    text += "! You've been greeted from Zephro!";
    return text;
}

}  // namespace zephro_lib
