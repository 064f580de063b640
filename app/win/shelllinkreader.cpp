/*
 * Reads target, arguments and icon location from a .lnk file through one COM object with two
 * interfaces: m_file loads the link, m_link answers questions about it. load() must succeed before
 * the other methods are called, and they describe the link loaded last. Paths on another machine
 * are turned away both on loading and in the results.
 */
#include "win/shelllinkreader.h"

#include "core/error.h"
#include "win/hresulttext.h"
#include "win/remotepath.h"
#include "winapi/kernel.h"
#include "winapi/shell.h"

ShellLinkReader::ShellLinkReader()
{
    const winapi::HRESULT hr = winapi::CoCreateInstance(winapi::CLSID_ShellLink, nullptr, winapi::CLSCTX_INPROC_SERVER,
                                                        winapi::IID_IShellLinkW, reinterpret_cast<void**>(&m_link));
    if (winapi::FAILED(hr))
        qWarning() << "Unable to create COM object -" << hresultText(hr);
    else
        m_link->QueryInterface(winapi::IID_IPersistFile, reinterpret_cast<void**>(&m_file));
    if (!m_link || !m_file) {
        qWarning() << "Can't load shell link COM object";
        // The destructor does not run when a constructor throws, so a link object obtained without
        // its file interface has to be released here.
        if (m_link)
            m_link->Release();
        m_link = nullptr;
        throw Error(ZV_HERE, Error::Unknown);
    }
}

ShellLinkReader::~ShellLinkReader()
{
    // No null checks are needed: the constructor either sets both pointers or throws.
    m_file->Release();
    m_link->Release();
}

bool ShellLinkReader::load(const QString& linkPath)
{
    if (isRemotePath(linkPath)) {
        qInfo() << "Unable to read link" << linkPath << "- it is on another machine";
        return false;
    }
    const winapi::HRESULT hr = m_file->Load(linkPath, winapi::STGM_SHARE_DENY_WRITE);
    if (winapi::FAILED(hr)) {
        qInfo() << "Unable to read link" << linkPath << "-" << hresultText(hr);
        return false;
    }
    return true;
}

QString ShellLinkReader::target(const QString& pathForMessages)
{
    QString path;
    const winapi::HRESULT hr = m_link->GetPath(&path, winapi::MAX_PATH, nullptr, 0);
    if (winapi::FAILED(hr)) {
        qInfo() << "Unable to read link target" << pathForMessages << "-" << hresultText(hr);
        return {};
    }
    // S_FALSE is a success code, so the FAILED test above lets it through; it needs its own case.
    if (hr == winapi::S_FALSE) {
        qInfo() << "Link does not point to a file:" << pathForMessages;
        return {};
    }
    if (isRemotePath(path)) {
        qInfo() << "Link points to another machine:" << pathForMessages;
        return {};
    }
    return path;
}

// An empty argument text gives 0, so callers must tell 0 from the -1 of a failed read.
int ShellLinkReader::argumentsLength(const QString& pathForMessages)
{
    QString arguments;
    const winapi::HRESULT hr = m_link->GetArguments(&arguments, winapi::MAX_PATH);
    if (winapi::FAILED(hr)) {
        qWarning() << "Can't get arguments from link" << pathForMessages << "-" << hresultText(hr);
        return -1;
    }
    return arguments.size();
}

ShellLinkReader::IconLocation ShellLinkReader::iconLocation(const QString& pathForMessages)
{
    QString raw;
    int index = 0;
    const winapi::HRESULT hr = m_link->GetIconLocation(&raw, winapi::MAX_PATH, &index);
    if (winapi::FAILED(hr)) {
        qInfo() << "Unable to get icon location for" << pathForMessages << "-" << hresultText(hr);
        return {};
    }
    if (raw.isEmpty())
        return {};
    QString expanded;
    const quint32 needed = winapi::ExpandEnvironmentStrings(raw, &expanded, winapi::MAX_PATH);
    // The call returns the size it needs, so a value above MAX_PATH (260), say 300, means the text
    // did not fit and must not be used.
    if (needed == 0 || needed > winapi::MAX_PATH || expanded.isEmpty()) {
        qWarning() << "Couldn't expand module path" << raw;
        return {};
    }
    // Tested after expansion, because "%SHARE%\a.ico" shows its leading "\\host" only once the
    // variable is replaced.
    if (isRemotePath(expanded)) {
        qInfo() << "Icon of link is on another machine:" << pathForMessages;
        return {};
    }
    return {expanded, index};
}
