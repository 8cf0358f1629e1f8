// SPDX-License-Identifier: GPL-3.0-or-later
#include "avatars/document_validator.h"

#include "avatars/json_document.h"
#include "avatars/json_schema_validator.h"
#include "avatars/validation_error.h"

#include <QFile>

#include <stdexcept>

namespace kladdora::avatars::document_validator {

namespace {

// Checks a style or options document and throws the problems found as one exception. Each schema
// is loaded from the program's resources and compiled on the first call that needs it, then
// reused. problems() gathers the findings, and the public function that called it picks the
// exception type.
Json loadSchema(const QString& resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        throw std::logic_error("missing built-in schema " + resource.toStdString());
    const QByteArray text = file.readAll();
    return Json::parse(text.begin(), text.end());
}

const JsonSchemaValidator& styleRules()
{
    static const JsonSchemaValidator validator(loadSchema(QStringLiteral(":/avatars/schema/style.schema.json")));
    return validator;
}

const JsonSchemaValidator& optionsRules()
{
    static const JsonSchemaValidator validator(loadSchema(QStringLiteral(":/avatars/schema/options.schema.json")));
    return validator;
}

QList<ValidationErrorDetail> problems(const JsonSchemaValidator& rules, const Json& document)
{
    QList<ValidationErrorDetail> details = json_document::structuralProblems(document);
    // The schema rules are checked recursively, so the depth limit must hold before they run. A
    // structural problem therefore keeps the schema from being applied at all.
    if (details.isEmpty())
        details = rules.validate(document);
    return details;
}

} // namespace

void validateStyle(const Json& document)
{
    QList<ValidationErrorDetail> details = problems(styleRules(), document);
    if (!details.isEmpty())
        throw StyleValidationError(std::move(details));
}

void validateOptions(const Json& options)
{
    QList<ValidationErrorDetail> details = problems(optionsRules(), options);
    if (!details.isEmpty())
        throw OptionsValidationError(std::move(details));
}

} // namespace kladdora::avatars::document_validator
