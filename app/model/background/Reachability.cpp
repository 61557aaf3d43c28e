/*
 * Finds out whether a host answers and how long that takes. The name is resolved first, then an
 * ICMP echo is tried, and a TCP connect follows only where ICMP cannot be used. Each step blocks
 * the calling thread, and the time-out applies to the echo or the connect, not to the name lookup.
 */
#include "app/model/background/Reachability.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QTcpSocket>

#include <cerrno>
#include <cstring>
#include <vector>

#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kovira::background {

namespace {

// The Internet checksum: big-endian 16-bit words are summed, an odd last byte counts as the high
// half of a word, and the result is inverted. For 08 00 00 00 00 00 00 01 the sum is 0x0801 and
// the result 0xF7FE.
quint16 checksum(const unsigned char *data, size_t size)
{
    quint32 sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2)
        sum += quint32(data[i] << 8 | data[i + 1]);
    if (size % 2)
        sum += quint32(data[size - 1] << 8);
    // Adds the carries back in until the sum fits 16 bits: 0x1FFFE becomes 0xFFFF.
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return quint16(~sum);
}

enum class IcmpStatus { Unavailable, Reply, NoReply };

// Unavailable means that ICMP could not be used at all and tells pingHost to try TCP; NoReply is a
// final answer. *rtt is written only on Reply.
IcmpStatus icmpEcho(const QHostAddress &address, const PingOptions &o, qint64 *rtt)
{
    if (address.protocol() != QAbstractSocket::IPv4Protocol)
        return IcmpStatus::Unavailable;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0)
        return IcmpStatus::Unavailable; // not allowed for this group: the caller falls back
    // Closes the socket on every return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    const int ttl = o.ttl;
    ::setsockopt(fd, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);

    // Shared by all threads, so that pings running side by side get different numbers; it wraps at
    // 16 bits.
    static QAtomicInt sequence;
    const quint16 seq = quint16(sequence.fetchAndAddRelaxed(1) + 1);
    // Eight header bytes plus the payload. The identifier in bytes 4 and 5 stays zero because
    // Linux sets its own for such sockets, so the reply is matched by sequence number.
    std::vector<unsigned char> packet(8 + size_t(qMax(0, o.payloadBytes)), 0);
    packet[0] = ICMP_ECHO;
    packet[6] = quint8(seq >> 8);
    packet[7] = quint8(seq & 0xff);
    for (size_t i = 8; i < packet.size(); ++i)
        packet[i] = quint8(i);
    // Computed while bytes 2 and 3 are still zero, as the checksum requires, and stored there
    // afterwards.
    const quint16 sum = checksum(packet.data(), packet.size());
    packet[2] = quint8(sum >> 8);
    packet[3] = quint8(sum & 0xff);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address.toIPv4Address());
    QElapsedTimer clock;
    clock.start();
    if (::sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to) < 0)
        return errno == EACCES || errno == EPERM ? IcmpStatus::Unavailable : IcmpStatus::NoReply;
    unsigned char reply[1500];
    for (;;) {
        // The time left is worked out anew each round, so stray packets cannot extend the wait:
        // with 4000 ms and a foreign packet after 1500 ms, the next poll waits 2500 ms at most.
        const qint64 left = o.timeoutMs - clock.elapsed();
        if (left <= 0)
            return IcmpStatus::NoReply;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return IcmpStatus::NoReply;
        const ssize_t n = ::recv(fd, reply, sizeof reply, 0);
        if (n < 8)
            continue;
        // Datagram sockets deliver the ICMP message without the IP header.
        if (reply[0] == ICMP_ECHOREPLY && reply[6] == packet[6] && reply[7] == packet[7]) {
            *rtt = clock.elapsed();
            return IcmpStatus::Reply;
        }
    }
}

} // namespace

PingResult pingHost(const QString &host, const PingOptions &options)
{
    PingResult result;
    const QString name = host.trimmed();
    QHostAddress address;
    if (!address.setAddress(name)) {
        const QHostInfo info = QHostInfo::fromName(name);
        // An empty name and a lookup without any address both count as an invalid host.
        if (name.isEmpty() || info.error() == QHostInfo::HostNotFound || info.addresses().isEmpty()) {
            result.outcome = PingResult::Outcome::InvalidHost;
            result.errorClass = QStringLiteral("EHostNotFound");
            result.message = QStringLiteral("invalid host name");
            return result;
        }
        if (info.error() != QHostInfo::NoError) {
            result.outcome = PingResult::Outcome::Error;
            result.errorClass = QStringLiteral("EHostInfo");
            result.message = info.errorString();
            return result;
        }
        // The first address is the fallback; an IPv4 one is preferred because icmpEcho handles no
        // other protocol.
        address = info.addresses().constFirst();
        for (const QHostAddress &a : info.addresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                address = a;
                break;
            }
    }

    if (options.allowIcmp) {
        qint64 rtt = 0;
        const IcmpStatus s = icmpEcho(address, options, &rtt);
        // Silence over ICMP is not retried over TCP, so a call waits for one time-out at most
        // after the lookup.
        if (s != IcmpStatus::Unavailable) {
            result.viaIcmp = true;
            result.outcome = s == IcmpStatus::Reply ? PingResult::Outcome::Reply : PingResult::Outcome::NoReply;
            result.roundTripMs = rtt;
            return result;
        }
    }

    QTcpSocket socket;
    QElapsedTimer clock;
    clock.start();
    socket.connectToHost(address, options.tcpPort);
    const bool connected = socket.waitForConnected(options.timeoutMs);
    const qint64 rtt = clock.elapsed();
    if (connected || socket.error() == QAbstractSocket::ConnectionRefusedError) {
        result.outcome = PingResult::Outcome::Reply;
        result.roundTripMs = rtt;
    } else {
        result.outcome = PingResult::Outcome::NoReply;
    }
    socket.abort();
    return result;
}

} // namespace kovira::background
