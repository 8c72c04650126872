/*
 * Shows a title and a wrapped description in two centred labels, set from UTF-8 strings and
 * emptied by clear; the title takes a 20-pixel strip and the description everything below it.
 */
#include "editor/InfoPanel.h"

InfoPanel::InfoPanel()
    : titleLabelFont (boldFont),
      descriptionFont (textFont),
      titleLabel (juce::String(), juce::String()),
      descriptionLabel (juce::String(), juce::String())
{
    // The heights are set on the panel's own Font members before the labels take them a few lines
    // below, so each label gets the resized font.
    titleLabelFont.setHeight (20.0f);
    descriptionFont.setHeight (15.0f);

    setText ({}, {});

    titleLabel.setColour (juce::Label::textColourId, textColour);
    titleLabel.setFont (titleLabelFont);
    titleLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (titleLabel);

    // Long help texts wrap rather than being squeezed.
    descriptionLabel.setColour (juce::Label::textColourId, textColour);
    descriptionLabel.setFont (descriptionFont);
    descriptionLabel.setJustificationType (juce::Justification::centred);
    descriptionLabel.setMinimumHorizontalScale (1.0f);
    addAndMakeVisible (descriptionLabel);
}

InfoPanel::~InfoPanel() = default;

void InfoPanel::resized()
{
    updateInner();
    // Title strip: 5 pixels below the inner top and 20 high, so it ends 25 pixels down, which is
    // where the description's area starts.
    titleLabel.setBounds (inner.getX(), inner.getY() + 5, inner.getWidth(), 20);
    descriptionLabel.setBounds (lessTop (inner, 25));
}

void InfoPanel::paint (juce::Graphics& g)
{
    drawBevel (g, false);
}

void InfoPanel::setText (const std::string& title, const std::string& text)
{
    // The byte count is passed with the data, so the strings need no terminating zero byte;
    // dontSendNotification keeps label listeners from being called.
    titleLabel.setText (juce::String::fromUTF8 (title.data(), (int) title.size()), juce::dontSendNotification);
    descriptionLabel.setText (juce::String::fromUTF8 (text.data(), (int) text.size()), juce::dontSendNotification);
}

void InfoPanel::clear()
{
    titleLabel.setText ({}, juce::dontSendNotification);
    descriptionLabel.setText ({}, juce::dontSendNotification);
}
