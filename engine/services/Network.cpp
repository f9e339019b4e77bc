/*
 * Judges the connection type from the system's interface list, without sending anything.
 * Reachability returns a forced value if one is set; otherwise it feeds Interfaces into Classify,
 * which works on plain data and can be called with a made-up list.
 */
#include "engine/services/Network.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <atomic>
#include <map>

namespace engine {
namespace {
// -1: not forced, else the forced value.
std::atomic<int> g_forced{-1};

// `rfind` with position 0 is a starts-with test: "wwan0" and "ppp0" match, "wlan0" and "eth0"
// don't.
bool IsCarrierName(const std::string& name) {
    for (const char* prefix : {"wwan", "rmnet", "ppp", "wwp", "ccmni", "pdp"})
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}
}  // namespace

std::vector<NetworkInterfaceInfo> Network::Interfaces() {
    std::map<std::string, NetworkInterfaceInfo> byName;
    ifaddrs* list = nullptr;
    // On failure the list is empty, which Classify turns into NotReachable.
    if (getifaddrs(&list) != 0) return {};
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name) continue;
        // The system lists an interface once per address, so entries are merged by name: an "eth0"
        // with IPv4 and IPv6 becomes one item.
        auto& info = byName[a->ifa_name];
        info.name = a->ifa_name;
        info.up = info.up || (a->ifa_flags & IFF_UP);
        info.running = info.running || (a->ifa_flags & IFF_RUNNING);
        info.loopback = info.loopback || (a->ifa_flags & IFF_LOOPBACK);
        // The address pointer may be null, and other families, such as link-layer ones, don't
        // count.
        if (a->ifa_addr && (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6))
            info.hasAddress = true;
    }
    freeifaddrs(list);
    std::vector<NetworkInterfaceInfo> out;
    for (auto& [name, info] : byName) out.push_back(info);
    return out;
}

NetworkReachability Network::Classify(const std::vector<NetworkInterfaceInfo>& interfaces) {
    bool carrier = false;
    for (const auto& i : interfaces) {
        if (i.loopback || !i.up || !i.running || !i.hasAddress) continue;
        // One usable interface without a carrier name settles the answer, so "ppp0" with "wlan0"
        // gives local area network in either order.
        if (!IsCarrierName(i.name)) return NetworkReachability::ReachableViaLocalAreaNetwork;
        carrier = true;
    }
    return carrier ? NetworkReachability::ReachableViaCarrierDataNetwork : NetworkReachability::NotReachable;
}

NetworkReachability Network::Reachability() {
    // Loaded once, so the test and the cast see the same value even if SetForced runs in between.
    const int forced = g_forced.load();
    if (forced >= 0) return static_cast<NetworkReachability>(forced);
    return Classify(Interfaces());
}

void Network::SetForced(std::optional<NetworkReachability> reachability) {
    g_forced = reachability ? static_cast<int>(*reachability) : -1;
}

std::optional<NetworkReachability> Network::Forced() {
    const int forced = g_forced.load();
    if (forced < 0) return std::nullopt;
    return static_cast<NetworkReachability>(forced);
}

}  // namespace engine
