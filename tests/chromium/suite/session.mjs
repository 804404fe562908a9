// One test session in Chromium: throwaway certificates, the local HTTPS test
// web application, the program's start-up on the loopback backend
// (velmora_chromium_host), and Debian's chromium, headless, driven by
// playwright-core. The browser reaches ipc.localhost, velmora.localhost
// and asset.localhost at the host's loopback port through its
// host-resolver rules, so requests, preflights and response headers go
// through Chromium's own network stack.
//
// A page is shown the way the Windows program shows it: the host's
// document-start scripts are added to every document, frames included,
// before the document's own (the DevTools protocol's counterpart of
// AddScriptToExecuteOnDocumentCreated), and the engine's web-message API
// is stood in for by a native page binding: a posted text goes to the host
// with the posting frame's address, and the host's answer is a script run
// in that frame.

import { spawn, execFileSync } from 'node:child_process';
import { X509Certificate, createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync, mkdirSync } from 'node:fs';
import https from 'node:https';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

const HERE = dirname(fileURLToPath(import.meta.url));
const SOURCE_ROOT = resolve(HERE, '..', '..', '..');
const WEBAPP = join(SOURCE_ROOT, 'tests', 'webapp');
const STARTUP_LIMIT_MS = 30000;
export const REPORT_LIMIT_MS = 60000;

// The page binding that stands in for the engine's web-message API. The
// stand-in script takes it and removes it from the window before any other
// script runs, so pages only ever reach it through chrome.webview.
const BINDING = '__velmoraEngineMessage';
const WEB_MESSAGE_STAND_IN = `(function () {
  var send = window[${JSON.stringify(BINDING)}];
  delete window[${JSON.stringify(BINDING)}];
  var webview = { postMessage: function (message) { send('' + message); } };
  if (!window.chrome) window.chrome = {};
  window.chrome.webview = webview;
})();`;

// One table of cases that the WebKitGTK suite runs too (tests/webapp/contract).
export function contract(name) {
  return JSON.parse(readFileSync(join(WEBAPP, 'contract', name), 'utf8'));
}

// The address compiled into the program under test; CTest gives it.
export function appUrl() {
  const url = process.env.VELMORA_APP_URL;
  if (!url) throw new Error('VELMORA_APP_URL names no address for the test web application');
  return url;
}

// The origin as the start page writes it: no trailing slash.
export function appOrigin() {
  return new URL(appUrl()).origin;
}

function lines(stream, onLine) {
  createInterface({ input: stream }).on('line', onLine);
}

function spkiHash(certificatePem) {
  const key = new X509Certificate(certificatePem).publicKey.export({ type: 'spki', format: 'der' });
  return createHash('sha256').update(key).digest('base64');
}

function withLimit(promise, ms, what) {
  let timer;
  const limit = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} within ${ms} ms`)), ms);
  });
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
}

// The host program: its events, kept in order, and a way to wait for one.
class Host {
  constructor(program, appData) {
    this.events = [];
    this.stderr = '';
    this.waiters = [];
    this.process = spawn(program, ['0', appData], { stdio: ['pipe', 'pipe', 'pipe'] });
    this.exited = new Promise((resolveExit) => this.process.on('exit', (code) => resolveExit(code)));
    this.process.stderr.setEncoding('utf8');
    this.process.stderr.on('data', (text) => { this.stderr += text; });
    lines(this.process.stdout, (line) => this.receive(JSON.parse(line)));
  }

  receive(event) {
    this.events.push(event);
    if (this.onEvent) this.onEvent(event);
    this.waiters = this.waiters.filter(({ match, resolveWait }) => {
      if (!match(event)) return true;
      resolveWait(event);
      return false;
    });
  }

  // The first event since event number `since` that `match` accepts.
  waitFor(match, what, { since = 0, ms = STARTUP_LIMIT_MS } = {}) {
    const seen = this.events.slice(since).find(match);
    if (seen) return Promise.resolve(seen);
    const waiting = new Promise((resolveWait) => this.waiters.push({ match, resolveWait }));
    return withLimit(waiting, ms, `the host sent no ${what}; stderr: ${this.stderr}`);
  }

  command(value) {
    if (this.process.stdin.writable) this.process.stdin.write(JSON.stringify(value) + '\n');
  }

  // The HTTP requests the host has been sent since event number `since`.
  requests(since = 0) {
    return this.events.slice(since).filter((event) => event.event === 'request');
  }
}

export class Session {
  constructor() {
    this.pending = new Map(); // message id -> execution context id of the posting frame
    this.messageCount = 0;
  }

  static async start() {
    const session = new Session();
    try {
      await session.#start();
    } catch (failure) {
      await session.stop();
      throw failure;
    }
    return session;
  }

  async #start() {
    this.folder = mkdtempSync(join(tmpdir(), 'velmora-chromium-'));
    const certs = join(this.folder, 'certs');
    execFileSync(join(WEBAPP, 'make-certs.sh'), [certs], { stdio: 'ignore' });
    this.ca = readFileSync(join(certs, 'ca.pem'));
    const serverCert = readFileSync(join(certs, 'server.pem'));

    this.port = Number(new URL(appUrl()).port || 443);
    this.webapp = spawn('python3', [join(WEBAPP, 'server.py'), '--cert', join(certs, 'server.pem'),
      '--key', join(certs, 'server.key'), '--port', String(this.port), '--quiet'],
    { stdio: ['ignore', 'pipe', 'pipe'] });
    let webappErrors = '';
    this.webapp.stderr.on('data', (text) => { webappErrors += text; });
    await withLimit(new Promise((resolveStart) => {
      lines(this.webapp.stdout, (line) => { if (line.startsWith('serving')) resolveStart(); });
    }), STARTUP_LIMIT_MS, `the test web application did not start: ${webappErrors}`);

    const program = process.env.VELMORA_CHROMIUM_HOST;
    if (!program) throw new Error('VELMORA_CHROMIUM_HOST names no host program');
    const appData = join(this.folder, 'app-data');
    mkdirSync(appData);
    this.host = new Host(program, appData);
    this.window = await this.host.waitFor((event) => event.event === 'window', 'window');
    const ready = await this.host.waitFor((event) => event.event === 'ready', 'ready event');
    this.invokeKey = /"([^"]{20})"/.exec(this.window.scripts.find((s) => s.includes('invoke')))?.[1];

    const rules = ['ipc', 'velmora', 'asset']
      .map((name) => `MAP ${name}.localhost 127.0.0.1:${ready.port}`).join(', ');
    this.browser = await chromium.launch({
      executablePath: process.env.VELMORA_CHROMIUM || '/usr/bin/chromium',
      headless: true,
      // The test runs as root, where Chromium's sandbox cannot start.
      chromiumSandbox: false,
      args: [
        `--host-resolver-rules=${rules}`,
        // Trusts the throwaway server certificate, and nothing more.
        `--ignore-certificate-errors-spki-list=${spkiHash(serverCert)}`,
        // Frames of other sites stay in the page's process, where the
        // page binding and the document-start scripts reach them.
        '--disable-site-isolation-trials',
        '--disable-features=IsolateOrigins,site-per-process',
      ],
    });
    this.context = await this.browser.newContext({ viewport: { width: 1200, height: 800 } });
    this.host.onEvent = (event) => this.#hostEvent(event);
  }

  // Shows `startPage` (what "/" of the web application serves) in a fresh
  // tab at the window's address, with the window's scripts.
  async open(startPage) {
    await this.closePage();
    await this.control({ start: startPage });
    this.reportsMark = (await this.reports()).length;
    this.requestsMark = this.host.events.length;
    const page = await this.context.newPage();
    const cdp = await this.context.newCDPSession(page);
    const frames = new Map(); // frame id -> address
    const contexts = new Map(); // execution context id -> frame id
    let mainFrame = null;
    cdp.on('Runtime.executionContextCreated', ({ context }) => {
      if (context.auxData && context.auxData.isDefault) contexts.set(context.id, context.auxData.frameId);
    });
    cdp.on('Runtime.executionContextDestroyed', ({ executionContextId }) => {
      contexts.delete(executionContextId);
    });
    cdp.on('Runtime.executionContextsCleared', () => contexts.clear());
    cdp.on('Page.frameNavigated', ({ frame }) => {
      frames.set(frame.id, frame.url);
      if (!frame.parentId) {
        mainFrame = frame.id;
        this.host.command({ op: 'document', url: frame.url });
      }
    });
    cdp.on('Runtime.bindingCalled', ({ name, payload, executionContextId }) => {
      if (name !== BINDING) return;
      const frameId = contexts.get(executionContextId);
      const id = ++this.messageCount;
      this.pending.set(id, executionContextId);
      const message = {
        op: 'message', id, text: payload,
        frame: frameId === mainFrame ? 'top' : 'sub',
        source: frames.get(frameId) || '',
      };
      this.posted.push(message);
      this.host.command(message);
    });
    await cdp.send('Page.enable');
    await cdp.send('Runtime.enable');
    await cdp.send('Runtime.addBinding', { name: BINDING });
    for (const source of [WEB_MESSAGE_STAND_IN, ...this.window.scripts]) {
      await cdp.send('Page.addScriptToEvaluateOnNewDocument', { source });
    }
    this.page = page;
    this.cdp = cdp;
    this.opened = [];  // tabs the page opened
    this.posted = [];  // what its documents posted on the message channel
    page.on('popup', (popup) => this.opened.push(popup));
    this.mainContext = () => [...contexts].find(([, frame]) => frame === mainFrame)?.[0];
    await page.bringToFront();
    await page.goto(this.window.url);
    return page;
  }

  // Closes the page's tab and any tab it opened.
  async closePage() {
    for (const page of this.context ? this.context.pages() : []) await page.close().catch(() => {});
    this.page = null;
  }

  #hostEvent(event) {
    if (event.event === 'answer') {
      const contextId = this.pending.get(event.id);
      this.pending.delete(event.id);
      // The posting document may be gone by now, and its answer with it.
      this.cdp.send('Runtime.evaluate', { expression: event.script, contextId }).catch(() => {});
    } else if (event.event === 'unanswered') {
      this.pending.delete(event.id);
    } else if (event.event === 'evaluate' && this.cdp) {
      this.cdp.send('Runtime.evaluate', { expression: event.script, contextId: this.mainContext() })
        .catch(() => {});
    }
  }

  // GET or POST to the test web application.
  webappRequest(method, path, body) {
    return new Promise((resolveRequest, reject) => {
      const request = https.request({
        host: 'localhost', port: this.port, path, method, ca: this.ca,
        headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
      }, (response) => {
        let text = '';
        response.setEncoding('utf8');
        response.on('data', (chunk) => { text += chunk; });
        response.on('end', () => resolveRequest(text));
      });
      request.on('error', reject);
      request.end(body === undefined ? undefined : JSON.stringify(body));
    });
  }

  control(value) {
    return this.webappRequest('POST', '/control', value);
  }

  async reports(since = 0) {
    return JSON.parse(await this.webappRequest('GET', `/reports?since=${since}`));
  }

  // The first report named `name` (with the given fields) since the page
  // was opened.
  async waitForReport(name, fields = {}, since = this.reportsMark, limitMs = REPORT_LIMIT_MS) {
    const deadline = Date.now() + limitMs;
    for (;;) {
      const found = (await this.reports(since)).find((report) => report.name === name &&
        Object.entries(fields).every(([key, value]) => report[key] === value));
      if (found) return found;
      if (Date.now() > deadline) {
        throw new Error(`no ${name} report ${JSON.stringify(fields)} within ${limitMs} ms; ` +
          `reports: ${JSON.stringify(await this.reports(since))}; host stderr: ${this.host.stderr}`);
      }
      await new Promise((resolveWait) => setTimeout(resolveWait, 100));
    }
  }

  async stop() {
    await this.closePage();
    if (this.browser) await this.browser.close().catch(() => {});
    if (this.host) {
      this.host.command({ op: 'close' });
      this.host.process.stdin.end();
      this.exitCode = await withLimit(this.host.exited, STARTUP_LIMIT_MS, 'host exit')
        .catch(() => { this.host.process.kill('SIGKILL'); return null; });
    }
    if (this.webapp && this.webapp.exitCode === null) {
      const exited = new Promise((resolveExit) => this.webapp.on('exit', resolveExit));
      this.webapp.kill('SIGTERM');
      await exited;
    }
    if (this.folder && !process.env.VELMORA_E2E_KEEP) rmSync(this.folder, { recursive: true, force: true });
  }
}
