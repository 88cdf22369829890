/*
 * Opens, uses and closes non-blocking UDP sockets, with fd -1 marking an end that has none;
 * failures come back as values, not exceptions.
 */
#include "udp.h"

#include <vector>

#include <sys/socket.h>
#include <unistd.h>

UdpEnd open_udp_end(const std::string &address)
{
    UdpEnd end{-1, Address{}};
    std::string error;
    if (!parse_address(address, &end.address, &error))
        return end;
    end.fd = socket(end.address.storage.ss_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (end.fd < 0)
        return end;
    if (bind(end.fd, reinterpret_cast<const sockaddr *>(&end.address.storage),
             end.address.length) != 0) {
        // Closing also puts fd back to -1, which is how the caller learns that the bind failed.
        close_udp_end(&end);
        return end;
    }
    // getsockname reads the length as the room available and then overwrites it; the address it
    // stores has the real port in place of 0.
    end.address.length = sizeof end.address.storage;
    getsockname(end.fd, reinterpret_cast<sockaddr *>(&end.address.storage), &end.address.length);
    return end;
}

void close_udp_end(UdpEnd *end)
{
    if (end->fd >= 0)
        close(end->fd);
    end->fd = -1;
}

bool send_datagram(const UdpEnd &end, const Address &to, const std::string &bytes)
{
    ssize_t sent = sendto(end.fd, bytes.data(), bytes.size(), 0,
                          reinterpret_cast<const sockaddr *>(&to.storage), to.length);
    // An error gives -1, which matches no size, while an empty datagram succeeds as 0 == 0.
    return sent == ssize_t(bytes.size());
}

bool receive_datagram(const UdpEnd &end, std::string *bytes, Address *from)
{
    // Larger than the biggest UDP payload over IPv4, 65507 bytes, so none is cut short.
    std::vector<char> buffer(65536);
    Address sender{};
    sender.length = sizeof sender.storage;
    ssize_t size = recvfrom(end.fd, buffer.data(), buffer.size(), 0,
                            reinterpret_cast<sockaddr *>(&sender.storage), &sender.length);
    // Nothing waiting and a real error both end here; size 0 is an empty datagram and counts as
    // received.
    if (size < 0)
        return false;
    bytes->assign(buffer.data(), size_t(size));
    if (from)
        *from = sender;
    return true;
}
