#pragma once

#include <QString>

namespace kovira::background {

// One echo request to a host: an unprivileged ICMP datagram socket when the system allows
// it (net.ipv4.ping_group_range), otherwise a TCP connect to `tcpPort`, where a refused
// connection counts as an answer too (the host replied). Blocking: run it on a worker.
struct PingResult {
    enum class Outcome { Reply, NoReply, InvalidHost, Error };
    Outcome outcome = Outcome::NoReply;
    qint64 roundTripMs = 0;
    bool viaIcmp = false;
    QString errorClass;
    QString message;
};

struct PingOptions {
    int timeoutMs = 4000;
    int payloadBytes = 56;
    int ttl = 64;
    quint16 tcpPort = 80;
    bool allowIcmp = true;
};

PingResult pingHost(const QString &host, const PingOptions &options = {});

} // namespace kovira::background
