#include "TestSupport.h"

#include "BuildSettings.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

void WriteSamplePdf(const QString& path, const QString& text)
{
    const QByteArray content = "BT /F1 12 Tf 20 100 Td (" + text.toLatin1() + ") Tj ET";
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype off : offsets)
        pdf += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    WriteFile(path, pdf);
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QpdfReport InspectWithQpdf(const QString& path, const QString& password)
{
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--json"), QStringLiteral("--json-key=encrypt"),
                                        QStringLiteral("--password=") + password, path});
    qpdf.waitForFinished(-1);
    QpdfReport report;
    const QJsonObject encrypt = QJsonDocument::fromJson(qpdf.readAllStandardOutput())
                                    .object()
                                    .value(QStringLiteral("encrypt"))
                                    .toObject();
    // Exit status 3 means warnings only; 2 means the file could not be read.
    report.readable = qpdf.exitStatus() == QProcess::NormalExit && qpdf.exitCode() != 2 && !encrypt.isEmpty();
    if (!report.readable)
        return report;
    report.encrypted = encrypt.value(QStringLiteral("encrypted")).toBool();
    report.ownerPasswordMatched = encrypt.value(QStringLiteral("ownerpasswordmatched")).toBool();
    report.userPasswordMatched = encrypt.value(QStringLiteral("userpasswordmatched")).toBool();
    report.bits =
        encrypt.value(QStringLiteral("parameters")).toObject().value(QStringLiteral("bits")).toInt();
    const QJsonObject caps = encrypt.value(QStringLiteral("capabilities")).toObject();
    for (auto it = caps.begin(); it != caps.end(); ++it) {
        if (it.value().toBool())
            report.capabilities << it.key();
    }
    report.capabilities.sort();
    return report;
}

void EncryptWithQpdf(const QString& in, const QString& out, const QString& userPassword,
                     const QString& ownerPassword)
{
    const int rc =
        QProcess::execute(QStringLiteral("qpdf"),
                          {QStringLiteral("--encrypt"), userPassword, ownerPassword, QStringLiteral("128"),
                           QStringLiteral("--use-aes=y"), QStringLiteral("--"), in, out});
    if (rc != 0)
        qFatal("qpdf could not encrypt %s", qPrintable(in));
}

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

ScopedDataHome::ScopedDataHome()
    : m_previous(qgetenv("XDG_DATA_HOME")), m_hadPrevious(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path()));
}

ScopedDataHome::~ScopedDataHome()
{
    if (m_hadPrevious)
        qputenv("XDG_DATA_HOME", m_previous);
    else
        qunsetenv("XDG_DATA_HOME");
}

QString InstalledEngine()
{
    return QString::fromUtf8(BuildSettings::InstalledEnginePath);
}
