// The link-opening module's click script: which clicks it takes away from
// the web view, and the open_url request it sends instead.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { IPC_ADDRESS, Page, reply, settleTasks, VARIANTS } from './page.mjs';


// Nodes of a composed path, innermost first, the way a click reports them.
function anchor(href, target) {
  return { nodeName: 'A', href, target: target === undefined ? '' : target };
}
const SPAN = { nodeName: 'SPAN' };
const BODY = { nodeName: 'BODY' };
const DOCUMENT = { nodeName: '#document' };
const WINDOW = {};
const SHADOW_ROOT = { nodeName: '#document-fragment' };
const HOST = { nodeName: 'DIV' };

function click(path, fields = {}) {
  const event = {
    button: 0, altKey: false, metaKey: false, ctrlKey: false, shiftKey: false,
    defaultPrevented: false,
    ...fields,
    composedPath: () => path,
    preventDefault() { this.defaultPrevented = true; },
  };
  return event;
}

const HTTPS = 'https://example.com/a/b?c=d#e';
const blank = (href) => [anchor(href, '_blank'), BODY, DOCUMENT, WINDOW];

const CASES = [
  // Taken over: the default action is prevented and open_url sent.
  { name: 'a plain click on a _blank https link', path: blank(HTTPS), url: HTTPS },
  { name: 'a _blank http link', path: blank('http://example.com/'), url: 'http://example.com/' },
  { name: 'a _blank mailto link', path: blank('mailto:someone@example.com'), url: 'mailto:someone@example.com' },
  { name: 'a _blank tel link', path: blank('tel:+4930123456'), url: 'tel:+4930123456' },
  { name: 'Ctrl on a same-window link', path: [anchor('http://example.com/x'), BODY], fields: { ctrlKey: true },
    url: 'http://example.com/x' },
  { name: 'Shift on a same-window link', path: [anchor('http://example.com/x'), BODY], fields: { shiftKey: true },
    url: 'http://example.com/x' },
  { name: 'an element nested in the anchor', path: [SPAN, anchor(HTTPS, '_blank'), BODY], url: HTTPS },
  { name: 'an anchor in an open shadow tree',
    path: [SPAN, anchor(HTTPS, '_blank'), SHADOW_ROOT, HOST, BODY, DOCUMENT, WINDOW], url: HTTPS },
  { name: 'a lower-case node name', path: [{ nodeName: 'a', href: HTTPS, target: '_blank' }], url: HTTPS },
  { name: 'the first anchor of nested ones', path: [anchor(HTTPS, '_blank'), anchor('ftp://x/', '_blank')], url: HTTPS },
  // Left alone.
  { name: 'Alt held', path: blank(HTTPS), fields: { altKey: true } },
  { name: 'Meta held', path: blank(HTTPS), fields: { metaKey: true } },
  { name: 'Meta with Ctrl', path: blank(HTTPS), fields: { metaKey: true, ctrlKey: true } },
  { name: 'the middle button', path: blank(HTTPS), fields: { button: 1 } },
  { name: 'the secondary button', path: blank(HTTPS), fields: { button: 2 } },
  { name: 'a click a page handler already prevented', path: blank(HTTPS), fields: { defaultPrevented: true } },
  { name: 'a plain click on a same-window link', path: [anchor('http://example.com/x'), BODY] },
  { name: 'a target other than exactly _blank', path: [anchor(HTTPS, '_Blank'), BODY] },
  { name: 'a named target', path: [anchor(HTTPS, 'other'), BODY] },
  { name: 'a _blank ftp link', path: blank('ftp://example.com/file') },
  { name: 'a _blank file link', path: blank('file:///etc/passwd') },
  { name: 'a _blank javascript link', path: blank('javascript:void(0)') },
  { name: 'an anchor without address', path: blank('') },
  { name: 'a click outside any anchor', path: [SPAN, BODY, DOCUMENT, WINDOW] },
];

describe('page click script', () => {
  for (const variant of VARIANTS) {
    for (const c of CASES) {
      test(`${variant}: ${c.name}`, async () => {
        // The script does not look at the reply; a refusal would go unobserved.
        const page = new Page(variant, { server: () => reply('ok', 'application/json', 'null') });
        const event = click(c.path, c.fields);
        const preventedBefore = event.defaultPrevented;
        page.dispatch('window', 'click', event);
        await settleTasks();
        if (c.url === undefined) {
          assert.equal(event.defaultPrevented, preventedBefore);
          assert.deepEqual(page.requests, []);
          return;
        }
        assert.equal(event.defaultPrevented, true);
        assert.equal(page.requests.length, 1);
        const [request] = page.requests;
        assert.equal(request.url, `${IPC_ADDRESS[variant]}plugin%3Aopener%7Copen_url`);
        assert.equal(request.contentType, 'application/json');
        assert.deepEqual(JSON.parse(request.body.text), { url: c.url });
      });
    }
  }

  test('a link address that does not parse ends the listener and keeps the click', async () => {
    const page = new Page(VARIANTS[0]);
    const event = click(blank('http://exa mple.com/'));
    assert.throws(() => page.dispatch('window', 'click', event));
    await settleTasks();
    assert.equal(event.defaultPrevented, false);
    assert.deepEqual(page.requests, []);
  });

  test('the script listens for clicks on the window only', () => {
    const page = new Page(VARIANTS[0]);
    assert.equal(page.listeners.window.click.length, 1);
    assert.equal(page.listeners.document.click, undefined);
  });
});
