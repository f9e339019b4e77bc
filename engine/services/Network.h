#pragma once
// Network reachability as the device reports it: reachable when an interface other than the
// loopback is up, running and has an address. Mobile-data interfaces count as carrier, the
// rest as a local area network. --offline forces "not reachable". Safe from any thread.

#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class NetworkReachability { NotReachable = 0, ReachableViaCarrierDataNetwork = 1, ReachableViaLocalAreaNetwork = 2 };

struct NetworkInterfaceInfo {
    std::string name;
    bool up = false;
    bool running = false;
    bool loopback = false;
    bool hasAddress = false;  // an IPv4 or IPv6 address
};

class Network {
public:
    static NetworkReachability Reachability();
    // The rule behind Reachability, on a given list of interfaces.
    static NetworkReachability Classify(const std::vector<NetworkInterfaceInfo>& interfaces);
    static std::vector<NetworkInterfaceInfo> Interfaces();

    // Forces an answer (--offline forces NotReachable); nullopt goes back to the interfaces.
    static void SetForced(std::optional<NetworkReachability> reachability);
    static std::optional<NetworkReachability> Forced();
};

}  // namespace engine
