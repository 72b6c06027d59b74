#include "QuillarentEditor.h"

#include "processor/QuillarentProcessor.h"

QuillarentEditor::QuillarentEditor (QuillarentProcessor& p)
    : AudioProcessorEditor (p)
{
}
