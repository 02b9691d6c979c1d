// A FidoNet address as text: "2:250/17", "2:250/17.4" (the point only when it is not 0).
#pragma once

#include <string>

inline std::string AddressText(int zone, int net, int node, int point) {
    std::string text = std::to_string(zone) + ":" + std::to_string(net) + "/" + std::to_string(node);
    if (point != 0) text += "." + std::to_string(point);
    return text;
}
