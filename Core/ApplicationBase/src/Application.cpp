/*
 * Brings a program up in one constructor, where each step feeds the next: the names given to Qt
 * shape the data folder, the folders go into the kernel, and building the kernel registers the
 * plug-in classes whose options are then parsed. The options land in the kernel's own map, from
 * which writeConfigFile() later saves them. m_refusedFiles links the two ends, carrying what was
 * refused while reading to the moment of writing. The log file is attached separately through
 * initLogFile().
 */
#include "Application.h"

#include "KernelAPI.h"
#include "LogFileName.h"
#include "Logger.h"
#include "LoggerUtil.h"
#include "PluginFactory.h"
#include "ProgramOptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <cstdlib>
#include <iostream>

namespace {

// Qt builds the data folder from the organisation and program names, so changing this one makes
// the program look for "config.ini" in a different place.
const char* const organisationName = "Quendel Qel";
const char* const organisationDomain = "quendelqel.org";

// The empty path is ruled out first because QDir takes it for the current folder, which would pass
// as existing.
bool isDirectory(const std::string& path)
{
    return !path.empty() && QDir(QString::fromStdString(path)).exists();
}

} // namespace

std::string Application::applicationDirectoryFrom(const std::string& qtApplicationDirPath)
{
    return qtApplicationDirPath.empty() ? std::string(".") : qtApplicationDirPath;
}

// For example "/opt/app/bin" gives "/opt/app/bin/../Plugins/".
std::string Application::pluginDirectoryFrom(const std::string& qtApplicationDirPath)
{
    // Without a program folder there is no plug-in folder: "." would load from the current one.
    return qtApplicationDirPath.empty() ? std::string() : qtApplicationDirPath + "/../Plugins/";
}

Application::Application(int argc, char** argv, const std::string& applicationName,
                         boost::program_options::options_description options, bool createInstances)
{
    // Until the log file and the console exist, start-up lines reach standard error only: keep
    // them for both (a program started from a desktop launcher has no standard error to read).
    Logger::Util::keepEarlyLines();

    // The names must be set before the data folder is asked for below.
    QCoreApplication::setOrganizationName(organisationName);
    QCoreApplication::setOrganizationDomain(organisationDomain);
    QCoreApplication::setApplicationName(QString::fromStdString(applicationName));

    const std::string qtDir = QCoreApplication::applicationDirPath().toStdString();
    m_applicationDirectory = applicationDirectoryFrom(qtDir);
    m_mediaDirectory = m_applicationDirectory + "/../Media/";
    m_pluginDirectory = pluginDirectoryFrom(qtDir);
    // A missing folder is only reported; the start goes on.
    if (!isDirectory(m_mediaDirectory))
        VLOG_WARN << "Default media path does not exist.";
    if (!isDirectory(m_pluginDirectory))
        VLOG_WARN << "Default plugin path does not exist.";

    // value(0) gives an empty string when Qt reports no location at all, where indexing would
    // fail.
    m_applicationDataDirectory = QStandardPaths::standardLocations(QStandardPaths::DataLocation).value(0).toStdString();
    if (!isDirectory(m_applicationDataDirectory)
        && (m_applicationDataDirectory.empty() || !QDir().mkpath(QString::fromStdString(m_applicationDataDirectory))))
        VLOG_WARN << "Cannot create app data path " << m_applicationDataDirectory;

    // Instances are not created here (false), since their options are not parsed yet; that happens
    // at the end of this constructor.
    m_kernel = new KernelAPI(m_applicationDirectory, m_applicationDataDirectory, m_pluginDirectory, false, {}, {});

    ProgramOptions::addStandardOptions(options, *m_kernel->getPluginRegistry());
    switch (ProgramOptions::read(options, argc, argv, getConfigFilePath(), m_kernel->getVariablesMap(), std::cout,
                                 &m_refusedFiles)) {
    // std::exit() does not unwind the stack, so the caller never gets an object and does not reach
    // writeConfigFile().
    case ProgramOptions::Outcome::Help:
        std::exit(0);
    case ProgramOptions::Outcome::Error:
        std::exit(1);
    case ProgramOptions::Outcome::Continue:
        break;
    }

    // Comes after the options are read, so plug-in constructors can already look them up in the
    // kernel's map.
    if (createInstances)
        m_kernel->getPluginFactory()->createOneInstanceOfAll();
}

// Defined here because the header only declares Logger::Util::File, and the unique_ptr needs the
// complete type to delete it.
Application::~Application() = default;

std::string Application::initLogFile(const std::string& prefix)
{
    try {
        const std::string name = LogFileName::make(prefix);
        // Destroys the old log file before the new one is built; a plain assignment would do it
        // the other way round, and two calls within one second and with the same prefix give the
        // same name.
        m_logFile.reset();
        m_logFile = std::make_unique<Logger::Util::File>(name);
        if (m_logFile->isOpen())
            return name;
        // TEMP or TMP may name a folder that cannot be written: said on standard error now and
        // in the log file that takes its place.
        const std::string fallback = LogFileName::make(prefix, LogFileName::systemFolder());
        VLOG_WARN << "Cannot write the log file " << name << "; logging to " << fallback << " instead.";
        m_logFile.reset();
        m_logFile = std::make_unique<Logger::Util::File>(fallback);
        if (m_logFile->isOpen())
            return fallback;
        VLOG_ERROR << "Cannot write the log file " << fallback << " either: this run has no log file.";
        m_logFile.reset();
    } catch (...) {
        // Trouble with the log must not stop the program: any exception ends in the empty name.
        m_logFile.reset();
    }
    return std::string();
}

void Application::writeConfigFile()
{
    if (m_kernel)
        ProgramOptions::writeConfigFile(m_kernel->getVariablesMap(), getConfigFilePath(), &m_refusedFiles);
}
