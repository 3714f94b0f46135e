/*
 * Sorts the URLs of a drop into local paths, in drop order, and ignored ones; a null or URL-less
 * drop returns the result as constructed.
 */
#include "DroppedFiles.h"

#include <QMimeData>
#include <QUrl>

DroppedFiles droppedFiles(const QMimeData* data)
{
    DroppedFiles result;
    const QList<QUrl> urls = data ? data->urls() : QList<QUrl>();
    if (urls.isEmpty())
        return result;
    result.outcome = DroppedFiles::Outcome::Files;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) {
            result.ignored.push_back(url.toDisplayString().toStdString());
            continue;
        }
        const QString path = url.toLocalFile();
        if (path.isEmpty()) {
            // One local URL without a path voids the drop: paths found before it are cleared too.
            result.outcome = DroppedFiles::Outcome::EmptyPath;
            result.paths.clear();
            return result;
        }
        result.paths.push_back(path.toStdString());
    }
    return result;
}
