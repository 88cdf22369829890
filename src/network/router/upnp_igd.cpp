/*
 * Finds a UPnP gateway on the home network and asks it to add or delete a UDP port mapping.
 * find_upnp_router fills an UpnpRouter, whose control URL and service type address the requests of
 * upnp_map and upnp_unmap. The URLs are memory the library allocated, so a router that was found
 * goes through release_upnp_router after its last request.
 */
#include "network/router/upnp_igd.h"

#include <miniupnpc/upnpcommands.h>
#include <miniupnpc/upnperrors.h>

#include <cstdio>
#include <cstring>
#include <string>

// What the router says for a port another machine holds.
constexpr int CONFLICT_IN_MAPPING_ENTRY = 718;

void find_upnp_router(UpnpRouter *router, int wait_ms)
{
    *router = UpnpRouter{};
    // Routers of IGD version 2 answer a search for version 1 too; one type
    // keeps the search within wait_ms when nothing answers.
    static const char *const TYPES[] = {"urn:schemas-upnp-org:device:InternetGatewayDevice:1",
                                        NULL};
    int error = 0;
    UPNPDev *devices = upnpDiscoverDevices(TYPES, wait_ms, NULL, NULL, UPNP_LOCAL_PORT_ANY, 0,
                                           2, &error, 0);
    if (!devices)
        return;
    // Debian 12 has API 17; the newer API also gives the outside address
    // and tells a router whose own outside address is a reserved one.
#if MINIUPNPC_API_VERSION >= 18
    char outside[64] = "";
    int valid = UPNP_GetValidIGD(devices, &router->urls, &router->data, router->local_address,
                                 sizeof router->local_address, outside, sizeof outside);
    // 1 is a connected gateway, 2 a connected one with a reserved outside address, 3 one whose
    // link is down.
    router->found = valid >= 1 && valid <= 3;
    router->connected = valid == 1 || valid == 2;
#else
    int valid = UPNP_GetValidIGD(devices, &router->urls, &router->data, router->local_address,
                                 sizeof router->local_address);
    // Before API 18 a 2 means the link is down, so here it sets found but not connected.
    router->found = valid == 1 || valid == 2;
    router->connected = valid == 1;
#endif
    freeUPNPDevlist(devices);
    // The library fills in URLs for a device that is no gateway too. With found false
    // release_upnp_router would skip them, so they are freed here.
    if (valid > 0 && !router->found)
        FreeUPNPUrls(&router->urls);
}

void release_upnp_router(UpnpRouter *router)
{
    if (router->found)
        FreeUPNPUrls(&router->urls);
    router->found = false;
}

static std::string refusal(int code)
{
    // NULL for a code the library has no words for; the text then ends at the number.
    const char *words = strupnperror(code);
    return "UPnP: " + std::to_string(code) + (words ? std::string(" ") + words : std::string());
}

WayResult upnp_map(const UpnpRouter *router, const std::string &local_address, int port,
                   int outside_port, long lease)
{
    WayResult result = {};
    const char *control = router->urls.controlURL;
    const char *service = router->data.first.servicetype;
    char outside[40] = "";
    // A failure leaves result.outside empty, and the mapping is still tried.
    if (UPNP_GetExternalIPAddress(control, service, outside) == UPNPCOMMAND_SUCCESS)
        result.outside = outside;
    std::string inside = std::to_string(port), wanted = std::to_string(outside_port);
    std::string seconds = std::to_string(lease);
    int code = UPNP_AddPortMapping(control, service, wanted.c_str(), inside.c_str(),
                                   local_address.c_str(), "dromelka", "UDP", NULL,
                                   seconds.c_str());
    result.outside_port = outside_port;
    if (code == CONFLICT_IN_MAPPING_ENTRY) {
        // IGD version 2 picks a free port itself.
        char given[8] = "";
        int any = UPNP_AddAnyPortMapping(control, service, wanted.c_str(), inside.c_str(),
                                         local_address.c_str(), "dromelka", "UDP", NULL,
                                         seconds.c_str(), given);
        if (any == UPNPCOMMAND_SUCCESS) {
            // Only a success replaces code: if this request fails too, the refusal still reports
            // the conflict, 718.
            code = any;
            result.outside_port = atoi(given);
        }
    }
    if (code != UPNPCOMMAND_SUCCESS) {
        result.answer = WAY_REFUSED;
        result.refusal = refusal(code);
        return result;
    }
    result.answer = WAY_MAPPED;
    result.lifetime = lease;
    return result;
}

void upnp_unmap(const UpnpRouter *router, int outside_port)
{
    // After a conflict this has to be the port upnp_map returned in outside_port, not the one
    // first asked for.
    std::string port = std::to_string(outside_port);
    UPNP_DeletePortMapping(router->urls.controlURL, router->data.first.servicetype, port.c_str(),
                           "UDP", NULL);
}
