// The join flow from the search on, alone in a window, for the test that
// picks a session of the list with a real click. Run in the folder that
// holds data\:
//   session_list_entry ADDRESS
// The session's own end comes from the settings (NetAddress, NetPort). The
// join goes on as the player chose, until the program is stopped.
#include <cstdio>

#include "entry_window.h"
#include "net/net_screens.h"
#include "net/net_state.h"
#include "net/session.h"

namespace {

// The sessions this program looks for; the test's hosts answer with whatever
// identity the search carries.
constexpr u8 APPLICATION[16] = {0x4A, 0x6F, 0x69, 0x6E, 0x20, 0x6C, 0x69, 0x73,
                                0x74, 0x20, 0x65, 0x6E, 0x74, 0x72, 0x79, 0x21};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: session_list_entry ADDRESS\n");
        return 2;
    }
    if (!entry_open_window()) return 2;

    net_application_guid = APPLICATION;
    std::snprintf(net_host_address, sizeof net_host_address, "%s", argv[1]);
    network_role = 0;
    net_role_switch = 0;
    return net_start_host_or_join() ? 0 : 1;
}
