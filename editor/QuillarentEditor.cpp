#include "QuillarentEditor.h"

#include "processor/QuillarentProcessor.h"

QuillarentEditor::QuillarentEditor (QuillarentProcessor& p)
    : AudioProcessorEditor (p), processorRef (p)
{
    setSize (1280, 852);
}

QuillarentEditor::~QuillarentEditor() = default;

void QuillarentEditor::resized() {}
