/*
 * Plays the server side of the broker protocol on a loopback port, with answers that a test can
 * script. The constructor opens the listening socket and starts a thread in Run, which gives each
 * accepted connection a thread of its own in Serve. Serve reads one request at a time through
 * Reader, records it, and sends back what Answer chooses. The test's thread and the server threads
 * share the scripts and the recorded requests under m_mutex, while m_stop ends the waiting loops.
 */
#include "fakenorvane.h"

#include "cp1252.h"
#include "encrypt.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr char kEOT = 4;

// Blocking reads of one connection, ending the server thread's wait when asked to stop.
class Reader {
public:
    Reader(int fd, const std::atomic<bool>& stop) : m_fd(fd), m_stop(stop) {}
    // Hands out buffered bytes and refills the buffer when it is used up. Polling in steps of 100
    // ms lets an idle connection notice m_stop; a plain blocking recv would keep the destructor
    // waiting. False means stopped, failed or closed by the client.
    bool Byte(char& c) {
        if (m_pos == m_buffer.size()) {
            m_buffer.clear();
            m_pos = 0;
            while (true) {
                if (m_stop) return false;
                pollfd p{m_fd, POLLIN, 0};
                const int ready = ::poll(&p, 1, 100);
                if (ready < 0) return false;
                if (ready == 0) continue;
                char block[4096];
                const ssize_t n = ::recv(m_fd, block, sizeof block, 0);
                if (n <= 0) return false;
                m_buffer.append(block, n);
                break;
            }
        }
        c = m_buffer[m_pos++];
        return true;
    }
    bool Bytes(int n, QByteArray& out) {
        out.clear();
        for (int i = 0; i < n; ++i) {
            char c;
            if (!Byte(c)) return false;
            out.append(c);
        }
        return true;
    }
    // Reads a three-digit decimal length and then that many bytes: "005hello" gives "hello", and
    // "000" gives empty text.
    bool LPack(QByteArray& out) {
        QByteArray digits;
        if (!Bytes(3, digits)) return false;
        return Bytes(digits.toInt(), out);
    }
    bool SPack(QByteArray& out) {
        char length;
        if (!Byte(length)) return false;
        // Without the cast, a length of 128 or more would turn negative where char is signed, and
        // nothing would be read.
        return Bytes(static_cast<unsigned char>(length), out);
    }

private:
    int m_fd;
    const std::atomic<bool>& m_stop;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
};

// The length has to fit in a single byte, so s may hold at most 255 bytes.
QByteArray SPack(const QByteArray& s) {
    return char(s.size()) + s;
}

void SendAll(int fd, const QByteArray& bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the client into an error return; otherwise SIGPIPE could end the whole test
        // process.
        const ssize_t n = ::send(fd, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += n;
    }
}

// Reads the parameters after the "5"; false on a broken request.
bool ReadParams(Reader& in, QList<FakeNorvane::Param>& params) {
    while (true) {
        char kind;
        if (!in.Byte(kind)) return false;
        // The end mark stands where the next kind would, so it closes the parameter list.
        if (kind == kEOT) {
            // A call without parameters is written "54f".
            if (params.size() == 1 && params[0].kind == '4') params.clear();
            return true;
        }
        FakeNorvane::Param param;
        param.kind = kind;
        QByteArray text;
        char c;
        switch (kind) {
        case '0':
        case '1':
        case '5':
            // The extra byte is the terminator after the value. It has to be consumed, or it would
            // be taken for the kind of the next parameter.
            if (!in.LPack(text) || !in.Byte(c)) return false;
            param.value = FromCp1252(text);
            break;
        case '2':
        case '3':
            // Each round reads one subscript and value; "t" announces another pair and "f" ends
            // the list. So "0011001at0012001bf" gives 1=a and 2=b.
            while (true) {
                QByteArray subscript, value;
                if (!in.LPack(subscript)) return false;
                char next;
                if (subscript.isEmpty()) { // a list without subscripts: "000" then "f"
                    if (!in.Byte(next)) return false;
                    if (next == 'f') break;
                    return false;
                }
                if (!in.LPack(value) || !in.Byte(next)) return false;
                param.entries.append({FromCp1252(subscript), FromCp1252(value)});
                if (next == 'f') break;
                if (next != 't') return false;
            }
            break;
        case '4':
            if (!in.Byte(c)) return false;
            break;
        default:
            return false;
        }
        params.append(param);
    }
}

} // namespace

FakeNorvane::FakeNorvane() {
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so that tests do not collide. getsockname below
    // finds out which one it was.
    address.sin_port = 0;
    ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_listen, 8);
    socklen_t length = sizeof address;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // Started last, because the thread uses the listening socket and Answer reports m_port.
    m_thread = std::thread([this] { Run(); });
}

// The order matters: the flag ends the loops, join waits for Run, which itself waits for its
// sessions, and only then is the socket closed that Run was polling.
FakeNorvane::~FakeNorvane() {
    m_stop = true;
    m_thread.join();
    ::close(m_listen);
}

void FakeNorvane::SetCodes(const QString& access, const QString& verify) {
    std::lock_guard lock(m_mutex);
    // Stored in upper case because Answer converts the decrypted codes the same way before it
    // compares them.
    m_access = access.toUpper();
    m_verify = verify.toUpper();
}

void FakeNorvane::SetAnswer(const QString& name, const QStringList& lines) {
    std::lock_guard lock(m_mutex);
    m_answers[name] = lines;
}

void FakeNorvane::SetHandler(const QString& name, std::function<Reply(const Request&)> handler) {
    std::lock_guard lock(m_mutex);
    m_handlers[name] = std::move(handler);
}

void FakeNorvane::SetServerError(const QString& name, const QString& text) {
    SetHandler(name, [text](const Request&) {
        Reply reply;
        // Character 24 in front of the text marks the reply as a server error. Going through
        // SetHandler, it replaces an earlier handler for that name.
        reply.data = char(24) + ToCp1252(text);
        return reply;
    });
}

void FakeNorvane::DropNext(const QString& name) {
    std::lock_guard lock(m_mutex);
    // Each entry is used up by one request, so adding a name twice drops two requests.
    m_drops << name;
}

// Returns a copy made under the lock, so a test can go through it while the sessions keep adding
// requests.
QList<FakeNorvane::Request> FakeNorvane::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

QStringList FakeNorvane::Names() const {
    QStringList names;
    for (const Request& r : Requests())
        names << r.name;
    return names;
}

int FakeNorvane::Count(const QString& name) const {
    return int(Names().count(name));
}

FakeNorvane::Reply FakeNorvane::Lines(const QStringList& lines) {
    Reply reply;
    reply.data = ToCp1252(lines.join(QStringLiteral("\r\n")));
    return reply;
}

void FakeNorvane::Run() {
    std::vector<std::thread> sessions;
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0) continue;
        const int connection = ++m_connections;
        sessions.emplace_back([this, fd, connection] {
            Serve(fd, connection);
            ::close(fd);
        });
    }
    for (std::thread& t : sessions)
        t.join();
}

void FakeNorvane::Serve(int fd, int connection) {
    Reader in(fd, m_stop);
    while (true) {
        QByteArray prefix, header;
        // A request starts with "[KRP]" and five header bytes. Only a header ending in "2" is
        // followed by a version ahead of the name. Anything malformed ends the session, and Run's
        // lambda then closes the connection.
        if (!in.Bytes(5, prefix) || prefix != "[KRP]" || !in.Bytes(5, header)) return;
        Request request;
        request.connection = connection;
        QByteArray version, name;
        if (header.endsWith('2') && !in.SPack(version)) return;
        if (!in.SPack(name)) return;
        request.version = FromCp1252(version);
        request.name = FromCp1252(name);
        char next;
        if (!in.Byte(next)) return;
        if (next == '5') {
            if (!ReadParams(in, request.params)) return;
        } else if (next != kEOT) {
            return;
        }

        // The connect and goodbye messages are answered before the recording step, so they never
        // show up in Requests() or in the counts.
        if (request.name == QLatin1String("TCPConnect")) {
            SendAll(fd, SPack({}) + SPack({}) + "accept" + kEOT);
            continue;
        }
        if (request.name == QLatin1String("#BYE#")) {
            SendAll(fd, SPack({}) + SPack({}) + "#BYE#" + kEOT);
            return;
        }
        {
            // Recorded before the reply is sent, so a client that has its answer can already find
            // its request in Requests().
            std::lock_guard lock(m_mutex);
            m_requests.append(request);
        }
        const Reply reply = Answer(request);
        if (reply.drop) return;
        SendAll(fd, SPack(reply.segmentOne) + SPack({}) + reply.data + kEOT);
    }
}

// Looks for an answer in a fixed order: a pending drop, a handler, scripted lines, and then the
// built-in replies. A handler therefore hides lines set for the same name.
FakeNorvane::Reply FakeNorvane::Answer(const Request& request) {
    std::function<Reply(const Request&)> handler;
    std::optional<QStringList> answer;
    QString access, verify;
    {
        std::lock_guard lock(m_mutex);
        if (m_drops.removeOne(request.name)) {
            Reply reply;
            reply.drop = true;
            return reply;
        }
        // Copied while locked but called after the lock is released, so a handler may use the
        // server's own methods without a deadlock.
        handler = m_handlers.value(request.name);
        if (m_answers.contains(request.name)) answer = m_answers.value(request.name);
        access = m_access;
        verify = m_verify;
    }
    if (handler) return handler(request);
    if (answer) return Lines(*answer);

    const QString& name = request.name;
    const QString first = request.params.value(0).value;
    if (name == QLatin1String("KLS SIGNON SETUP"))
        return Lines({"FAKESERVER", "ROU", "VAH", QString::number(m_port), "5", "0"});
    if (name == QLatin1String("KLS INTRO MSG")) return Lines({"Welcome to the test server."});
    if (name == QLatin1String("KLS AV CODE")) {
        // With the fixture's codes the decrypted parameter has to read "ACCESS1;VERIFY1"; the case
        // of the letters does not matter.
        if (Decrypt(first).toUpper() == access + ";" + verify)
            return Lines({"42", "0", "0", "", "0", "0"});
        return Lines({"0", "0", "0", "Not a valid ACCESS CODE/VERIFY CODE pair.", "0", "0"});
    }
    if (name == QLatin1String("KLS GET USER INFO"))
        return Lines({"42", "USER,TEST", "Test User", "500^MAIN^500", "PHARMACIST", "PHARMACY", "",
                      "300", "V1"});
    if (name == QLatin1String("KLS DIVISION GET")) return Lines({"0"});
    if (name == QLatin1String("KLS DIVISION SET")) return Lines({"1"});
    if (name == QLatin1String("KRP GET BROKER INFO")) return Lines({"180"});
    // Every context whose name decrypts to non-empty text is accepted, so a test that needs a
    // refusal has to script one.
    if (name == QLatin1String("KRP CREATE CONTEXT"))
        return Lines({Decrypt(first).isEmpty() ? "0" : "1"});
    if (name == QLatin1String("KRP IM HERE")) return Lines({"1"});
    return Lines({"OK"});
}
