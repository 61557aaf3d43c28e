#pragma once

// The codes of issued gift certificates: four digits, a hyphen, four digits, each number
// from 1000 to 9998. A certificate is bearer value, so its code must not be guessable from
// the ones before it: the numbers come from a cryptographic source, uniform by rejection.

#include <QString>

#include <functional>
#include <memory>

namespace kovira::giftcerts {

constexpr int kLowestNumber = 1000;
constexpr int kHighestNumber = 9998;

// Random bytes. The system source reads OpenSSL's generator; tests put their own in.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void fill(unsigned char *out, int count) = 0;
};

class SystemRandom final : public RandomSource {
public:
    void fill(unsigned char *out, int count) override; // throws DbError when the generator fails
};

// A whole number in [0, n), every value equally likely.
quint32 uniformBelow(RandomSource &source, quint32 n);
// One candidate code, e.g. "4821-1093".
QString drawCode(RandomSource &source);
// Whether a code has the form the issue gives.
bool isIssuedCode(const QString &code);

// The source the issue draws from; null puts the system source back.
void setRandomSource(std::shared_ptr<RandomSource> source);
std::shared_ptr<RandomSource> randomSource();

// Progress of an issue running on this thread: (stored, requested) after each certificate.
using IssueProgress = std::function<void(int done, int total)>;
class ScopedIssueProgress {
public:
    explicit ScopedIssueProgress(IssueProgress progress);
    ~ScopedIssueProgress();
    ScopedIssueProgress(const ScopedIssueProgress &) = delete;
    ScopedIssueProgress &operator=(const ScopedIssueProgress &) = delete;

private:
    IssueProgress m_previous;
};
void reportIssueProgress(int done, int total);

} // namespace kovira::giftcerts
