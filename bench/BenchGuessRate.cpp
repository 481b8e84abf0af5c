// How fast an outsider holding a protected copy can try passwords offline, per core of this machine,
// for each method the job writes: what the strength words rest on. Each guess is the key derivation
// a cracker must run before it can test a password against the file (AES-128: 51 MD5 rounds;
// AES-256: the PDF 2.0 hash of SHA-2 rounds); files written by qpdf from a real document.
// Usage: BenchGuessRate [PDF]  (default: a PDF manual under /usr/share/doc)
#include "BuildSettings.h"
#include "TestSupport.h"

#include <qpdf/QPDF.hh>

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

std::string Bytes(QPDFObjectHandle dictionary, const char* key)
{
    QPDFObjectHandle value = dictionary.getKey(key);
    return value.isString() ? value.getStringValue() : std::string();
}

// Guesses per second on one core: wrong passwords tried until a second has passed, the median of
// three such seconds.
double GuessesPerSecond(const QString& path, int revision)
{
    QPDF pdf;
    pdf.processFile(path.toLocal8Bit().constData(), "owner-of-bench");
    QPDFObjectHandle encrypt = pdf.getTrailer().getKey("/Encrypt");
    QPDFObjectHandle id = pdf.getTrailer().getKey("/ID");
    const QPDF::EncryptionData data(
        encrypt.getKey("/V").getIntValueAsInt(), encrypt.getKey("/R").getIntValueAsInt(),
        encrypt.getKey("/Length").isInteger() ? encrypt.getKey("/Length").getIntValueAsInt() / 8 : 16,
        encrypt.getKey("/P").getIntValueAsInt(), Bytes(encrypt, "/O"), Bytes(encrypt, "/U"),
        Bytes(encrypt, "/OE"), Bytes(encrypt, "/UE"), Bytes(encrypt, "/Perms"),
        id.isArray() ? id.getArrayItem(0).getStringValue() : std::string(), true);
    Q_ASSERT(data.getR() == revision);
    // A wrong AES-256 guess is tried as the user's and then as the owner's password: two hashes,
    // where a cracker needs one. An AES-128 guess is one derivation either way.
    const double hashesPerCall = revision >= 5 ? 2 : 1;
    std::vector<double> rates;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        qint64 calls = 0;
        while (timer.elapsed() < 1000) {
            QPDF::compute_encryption_key("guess" + std::to_string(calls), data);
            ++calls;
        }
        rates.push_back(double(calls) * hashesPerCall * 1e9 / double(timer.nsecsElapsed()));
    }
    std::sort(rates.begin(), rates.end());
    return rates.at(1);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QString source = app.arguments().value(1);
    if (source.isEmpty()) {
        QDirIterator it(QStringLiteral("/usr/share/doc"), {QStringLiteral("*.pdf")}, QDir::Files,
                        QDirIterator::Subdirectories);
        source = it.hasNext() ? it.next() : QString();
    }
    QTemporaryDir dir;
    if (source.isEmpty()) {
        source = dir.filePath(QStringLiteral("sample.pdf"));
        WriteSamplePdf(source, QStringLiteral("bench"), 20);
    }
    out << "document: " << source << "\n";
    const QString aes128 = dir.filePath(QStringLiteral("aes128.pdf"));
    const QString aes256 = dir.filePath(QStringLiteral("aes256.pdf"));
    EncryptWithQpdf(source, aes128, QStringLiteral("user-of-bench"), QStringLiteral("owner-of-bench"),
                    QStringLiteral("128"));
    EncryptWithQpdf(source, aes256, QStringLiteral("user-of-bench"), QStringLiteral("owner-of-bench"),
                    QStringLiteral("256"));
    const double r4 = GuessesPerSecond(aes128, 4);
    const double r6 = GuessesPerSecond(aes256, 6);
    out << QStringLiteral("AES-128 (R4): %1 guesses/s per core (the strength words assume %2)\n")
               .arg(r4, 0, 'f', 0)
               .arg(BuildSettings::Aes128GuessesPerSecondPerCore);
    out << QStringLiteral("AES-256 (R6): %1 guesses/s per core (the strength words assume %2)\n")
               .arg(r6, 0, 'f', 0)
               .arg(BuildSettings::Aes256GuessesPerSecondPerCore);
    out << QStringLiteral("AES-128 / AES-256 cost per guess: 1 : %1\n").arg(r4 / r6, 0, 'f', 1);
    return 0;
}
